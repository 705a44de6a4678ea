// Directories and the current drive (39h, 3Ah, 3Bh, 47h, 19h, 0Eh).
// Drive numbers: 0 the current drive, 1 A:, 2 B:, ... where DOS uses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Made on the host in lower case, cut to 8.3 as DOS cuts it. Errors: 3
// (missing parent, forbidden name, path too long), 5 (exists, read-only
// drive gives 19), 15.
uint16_t MakeDir(std::string_view path);
// Errors: 3, 5 (not empty, a file, a root), 16 (a current directory), 15, 19.
uint16_t RemoveDir(std::string_view path);
// Sets the current directory of the path's drive (not the current drive).
uint16_t ChangeDir(std::string_view path);
// The full current directory of a drive, as the run-time's GetDir gives it:
// "C:\" or "C:\DOS\UTIL". Error 15 for a drive that does not exist.
uint16_t GetCurrentDir(uint8_t drive, std::string& out);

// 19h: 0 for A:.
uint8_t GetCurrentDrive();
// 0Eh: drive 0 for A:. Returns the number of drive letters (LASTDRIVE);
// a drive that does not exist leaves the current drive as it is.
uint8_t SetCurrentDrive(uint8_t drive);

// The drive check: the letter names a drive whose host directory is there.
bool DriveReady(char letter);

}  // namespace pc
