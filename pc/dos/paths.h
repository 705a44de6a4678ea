// The host side of DOS paths, for the other devices of the PC (program
// start, the command interpreter, the overlay search). The program itself
// never sees a host path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// A DOS path (relative or full, either slash) to its host path. Existing
// components are found through the 8.3 mapping; a last component that does
// not exist comes back in lower case (what a create would make). Errors: 2,
// 3, 15.
bool DosToHost(std::string_view dosPath, std::string& hostPath, uint16_t& error);
// The same for a directory: a trailing backslash and a drive's root ("C:\\")
// are taken, as a PATH entry may be written.
bool DosDirToHost(std::string_view dosPath, std::string& hostPath, uint16_t& error);
// A host path inside a drive to its DOS path ("C:\USR\BIN"); false when no
// drive holds it or it does not exist.
bool HostToDos(const std::string& hostPath, std::string& dosPath);
// The canonical full DOS path (60h): drive, root, "." and ".." resolved,
// upper case, backslashes; nothing needs to exist. Errors: 3 (too long,
// forbidden characters), 15.
uint16_t FullDosPath(std::string_view path, std::string& full);

// The longest full name the services take: 127 as DOS, or 79 for a program
// that keeps its names in 79-character strings. Directory paths are at most
// 64 characters ("\DOS\UTIL") whatever this says.
void SetFullNameLimit(unsigned limit);
unsigned FullNameLimit();
constexpr unsigned kMaxDirPathLength = 64;

}  // namespace pc
