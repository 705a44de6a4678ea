// DOS services the programs use through the pack: file tests, the search
// along PATH, the current drive, the drive check and the volume label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// True when the name is not empty and DOS gives its attributes with
// neither the directory nor the volume-label bit.
bool FileExists(std::string_view name);
// True for an existing directory (a root included).
bool DirectoryExists(std::string_view path);

// Looks for a file in the current directory, then in each directory of the
// DOS PATH variable in turn. When found, `fullName` is its full name, drive
// and absolute path in capitals.
bool FindOnPath(std::string_view name, std::string& fullName);

// The letter of the current drive ('A' for drive 0).
char CurrentDriveLetter();
// Makes a drive current; false when there is no such drive.
bool SelectDrive(char letter);
// The drive check: the drive exists and is ready.
bool DriveValid(char letter);
// The volume label of a drive (up to 11 characters). DOS error 15 for a
// drive that does not exist, 18 when it has no label; 0 and the label else.
uint16_t ReadVolumeLabel(char letter, std::string& label);

// The full DOS name of a path (drive, root, "." and ".." resolved, capitals);
// false, with `full` empty, when DOS cannot make one.
bool FullPathName(std::string_view path, std::string& full);

}  // namespace kit
