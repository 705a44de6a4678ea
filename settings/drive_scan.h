// Counting the directories of a drive, for the directory capacity dialog.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvn {

// The directories below `root` (a drive root such as "C:\") on every level,
// the root itself not counted; names beginning with "." are left out. The
// character at column 24 of the bottom row flickers while the drive is read.
int32_t CountDirectories(std::string_view root);

}  // namespace kvn
