// Which host file a DOS name stands for. Two names are one file when they
// lead to the same host file, however they are written and through whichever
// drive: drives may overlap (C: the home folder, D: the root above it), and a
// host file may have several links.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct HostFileId {
  uint64_t device = 0;  // the host file system
  uint64_t inode = 0;
  // When the host made the file (nanoseconds; 0 where it keeps no birth
  // time): an inode number is soon given to a new file again.
  uint64_t born = 0;
  friend constexpr bool operator==(HostFileId, HostFileId) = default;
};

// For files and directories (a root included), by 8.3 names or host names
// (long_names.h, HostNameOf). Errors: 2, 3, 15; the pending error is set as
// by every service.
uint16_t GetHostFileId(std::string_view name, HostFileId& id);

// What changes when anything writes to a file: its size and the host's
// change time (nanoseconds). A copy that finds both as they were before it
// read the file has a copy of one version of it. With them the time of the
// last change of its data (host seconds), which GetFileTime gives as a DOS
// date and time.
struct HostFileState {
  uint64_t size = 0;
  int64_t changedNs = 0;
  int64_t modifiedSec = 0;
  friend constexpr bool operator==(HostFileState, HostFileState) = default;
};
// Of the file open as `handle`. Asked first after the open, before
// anything else is done through the handle, it is what the open saw then
// (no second look). Errors: 6, 5 (a device).
uint16_t GetHostFileState(uint16_t handle, HostFileState& state);

}  // namespace pc
