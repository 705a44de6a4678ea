// The printer behind PRN, LPT1 and handle 4: the host's print spooler (lp or
// lpr found on PATH, started without a shell), one print job per open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Tests: print into a host file (appended to) instead of the spooler. An
// empty path goes back to the spooler.
void SetPrinterFile(const std::string& hostPath);

// True when a spooler (or the printer file) is there to print on.
bool PrinterReady();

}  // namespace pc
