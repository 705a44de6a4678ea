// Putting a finished copy of a program file in place of the original. DOS
// has no such service; a program that rewrites its own file needs it on a
// host where a running program file cannot be written in place.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Both are DOS names of files in one directory. The copy takes the original's
// host permissions and replaces it in one rename, so the original is either
// whole and old or whole and new (the caller has the copy's data on the disk
// first). Returns 0, or a DOS error (2, 3, 5, 17 another file system, 29 a
// disk that failed) with the original untouched.
uint16_t ReplaceProgramFile(std::string_view newCopy, std::string_view original);

}  // namespace pc
