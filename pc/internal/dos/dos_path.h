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

// How the names of a path are taken. `Dos`: as DOS takes them (cut to 8.3,
// upper case, the limits of 64 and 79 or 127 characters). `Long`: as the
// long-name services take them, host names as given (up to 255 bytes each,
// 260 characters in all). `Either`: by their spelling, for the PC's own
// services that serve both kinds of caller: a name written as the 8.3 view
// shows it (upper case, 8.3) is taken as DOS takes it, any other as a host
// name, within the long limits.
enum class Names : uint8_t { Dos, Long, Either };

struct DosPath {
  int drive = 0;                   // 0 for A:
  std::vector<std::string> parts;  // below the root: 8.3 upper case, or host names as given
  std::vector<bool> hostNamed;     // which parts are host names; empty when none is
  bool HostNamed(size_t i) const { return i < hostNamed.size() && hostNamed[i]; }
  std::string Full() const;  // "C:\DOS\UTIL", "C:\" for the root
};

// Errors: 15 no such drive, 3 forbidden name, too long, empty last part;
// for host names also a NUL byte, a part over 255 bytes, and (`Long`) a
// ".." above the root, where DOS names stay at the root.
uint16_t ParseDosPath(std::string_view path, PathUse use, DosPath& out, Names names = Names::Dos);
// The long forms of ParseDosPath (long_path.cpp).
uint16_t ParseLongPath(std::string_view path, PathUse use, Names names, DosPath& out);
// The drive letter at the start of a path, taken off it; the current drive
// when there is none. Error 15.
uint16_t TakeDrive(std::string_view& path, int& drive);
// The parts of a path between its backslashes (or slashes), empty ones
// included: "\\A\\B\\" gives "", "A", "B", "".
std::vector<std::string_view> PathPieces(std::string_view path);

struct HostEntry {
  std::string parent;  // host directory holding it ("" for a root)
  std::string path;    // host path; for a missing entry, what a create makes
  bool exists = false;
  EntryKind kind = EntryKind::Dir;
  bool link = false;
  bool hostNamed = false;  // the last part was a host name
  // The host name was found by its letters alone among several, or by an
  // 8.3 name that another host name also spells but for case: no change
  // may act on such an entry (CheckListed refuses it).
  bool ambiguous = false;
};

// What the last part of a path is for. `Look`: an entry that is there. `Make`:
// a name the call may create or replace: a host name then counts only as it
// stands, so a file whose name differs in case is never taken for it.
// `MakeNew`: as `Make`, for a name only made, by a call that itself refuses
// one taken (a rename with RENAME_NOREPLACE): a host name is not looked up,
// and the entry says none is there.
enum class Purpose : uint8_t { Look, Make, MakeNew };

// The host directory of the first `count` parts. Error 3 when one is missing
// or not a directory. `ambiguous`, when given, says whether a host name on
// the way was found by its letters alone among several.
uint16_t ResolveDir(const Drive& drive, const DosPath& path, size_t count, std::string& hostDir,
                    bool* ambiguous = nullptr);
// The entry a path names; error 3 when its directory is not there. A
// directory on the way found by its letters alone among several makes the
// entry ambiguous too, and is error 5 for a name that is to be made.
uint16_t ResolveEntry(const DosPath& path, HostEntry& out, Purpose purpose = Purpose::Look);

// The DOS name a host directory shows for a host name of it, or "".
std::string DosNameIn(const Drive& drive, const std::string& hostDir, std::string_view hostName);

// The last component of a host path.
std::string HostBaseName(const std::string& hostPath);

}  // namespace pc::dos
