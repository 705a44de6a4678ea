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
  friend constexpr bool operator==(HostFileId, HostFileId) = default;
};

// For files and directories (a root included), by 8.3 names or host names
// (long_names.h, HostNameOf). Errors: 2, 3, 15; the pending error is set as
// by every service.
uint16_t GetHostFileId(std::string_view name, HostFileId& id);

}  // namespace pc
