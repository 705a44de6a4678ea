// DOS paths taken apart and found on the host. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_state.h"

namespace pc::dos {

// What a path names, for the length rules: a file (its directory at most 64,
// the whole at most the full-name limit), a directory (itself at most 64), a
// search (a file whose last part may hold wildcards).
enum class PathUse : uint8_t { File, Dir, Search };

struct DosPath {
  int drive = 0;                   // 0 for A:
  std::vector<std::string> parts;  // below the root, 8.3, upper case
  std::string Full() const;        // "C:\DOS\UTIL", "C:\" for the root
};

// Errors: 15 no such drive, 3 forbidden name, too long, empty last part.
uint16_t ParseDosPath(std::string_view path, PathUse use, DosPath& out);

struct HostEntry {
  std::string parent;  // host directory holding it ("" for a root)
  std::string path;    // host path; for a missing entry, what a create makes
  bool exists = false;
  EntryKind kind = EntryKind::Dir;
  bool link = false;
};

// The host directory of the first `count` parts. Error 3 when one is missing
// or not a directory.
uint16_t ResolveDir(const Drive& drive, const std::vector<std::string>& parts, size_t count, std::string& hostDir);
// The entry a path names; error 3 when its directory is not there.
uint16_t ResolveEntry(const DosPath& path, HostEntry& out);

// The DOS name a host directory shows for a host name of it, or "".
std::string DosNameIn(const Drive& drive, const std::string& hostDir, std::string_view hostName);

// The last component of a host path.
std::string HostBaseName(const std::string& hostPath);

}  // namespace pc::dos
