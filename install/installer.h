// INSTALL.EXE: copies the program's five files from the distribution disk
// (or disks) into a directory of the user's choice and leaves the keystrokes
// that start the file manager there in the keyboard buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace install {

constexpr std::string_view kDefaultDest = "C:\\KVNDIR\\";

struct DistFile {
  std::string_view name;
  std::string_view copyingLine;
};

// The files of the disk, in the order they are copied.
constexpr std::array<DistFile, 5> kDistFiles = {{
    {"KVN.EXE", "Copying KVN.EXE, Kestravolin main file"},
    {"KVN.OVR", "Copying KVN.OVR, Kestravolin overlay file"},
    {"KVN.ICO", "Copying KVN.ICO, Windows icon for Kestravolin"},
    {"README", "Copying README, information text file"},
    {"KVN.MAN", "Copying KVN.MAN, User Guide for Kestravolin"},
}};

// The title block: seven lines of 41 characters.
constexpr int kTitleWidth = 41;
constexpr std::array<std::string_view, 4> kNoticeLines = {
    "A two-pane file manager for DOS",
    "Copyright (C) 2026 the Kestravolin team",
    "Free to copy with its five files",
    "Keep the original disks in a safe place",
};

// Puts each character of `text` (at most 15) into the BIOS keyboard buffer as
// one keystroke with scan code 0; a keystroke that finds the buffer full is
// dropped. Returns how many were placed.
int PlaceKeystrokes(std::string_view text);

// The whole installation on the running PC, from the first screen to the
// keystrokes; returns the exit code (0, or 1 after the failure text).
int RunInstaller();

}  // namespace install
