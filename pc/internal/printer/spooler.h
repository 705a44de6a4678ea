// Print jobs for the DOS side (PRN, LPT1, handle 4). Private to pc/.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace pc::internal {

struct PrintJob {
  std::string program;  // the spooler to start at the first byte; empty: `fd` is the printer file
  int fd = -1;
  pid_t pid = -1;
  ~PrintJob();
};

// Where the spooler is looked for: the host PATH the PC started with.
void SetPrinterSearchPath(const std::string& path);
// Null when there is nothing to print on.
std::unique_ptr<PrintJob> StartPrintJob();
// False when the bytes could not be handed over (DOS error 21).
bool PrintBytes(PrintJob& job, const void* data, size_t size);

}  // namespace pc::internal
