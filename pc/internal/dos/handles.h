// The handle table behind files.h. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/dos/file_identity.h"
#include "pc/internal/printer/spooler.h"

namespace pc::dos {

enum class Device : uint8_t { None, StdIn, StdOut, StdErr, Con, Aux, Nul, Printer, Ems };

struct OpenFile {
  Device device = Device::None;
  int fd = -1;
  uint8_t access = 0;  // 0 read, 1 write, 2 read/write
  uint8_t share = 0;   // the sharing bits of the open mode
  dev_t hostDev = 0;
  ino_t ino = 0;
  std::string hostPath;
  int drive = 0;
  bool written = false;
  mode_t mode = 0;  // the host permissions the open saw (kept up to date by the PC's own changes)
  // What the open saw of the file, until anything else is done through the
  // handle (Get forgets it): the state a copy starts from, without a
  // second look.
  std::optional<HostFileState> atOpen;
  std::optional<int64_t> stampSet;  // host seconds a SetFileTime asked for
  bool writtenSinceStamp = false;   // a write moved the time after SetFileTime
  std::unique_ptr<internal::PrintJob> job;

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
};

// The open file behind a handle, or null.
OpenFile* Get(uint16_t handle);
// What the open saw, when nothing was done through the handle since (once).
bool TakeOpenState(uint16_t handle, HostFileState& state);
// Whether any handle of the PC has this host file open.
bool HostFileOpen(dev_t dev, ino_t ino);

}  // namespace pc::dos
