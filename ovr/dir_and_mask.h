// Making a directory from the panes, and marking the file pane's files by a
// mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

// The full name a typed directory name stands for: a name with a drive or a
// leading backslash as it is, any other below `treeDir`. Empty for a name
// with wildcards or nothing in it. Upper case, unless `asTyped` (a path of
// host names, which keeps the case the user wrote).
std::string DirectoryToMake(std::string_view typed, std::string_view treeDir, bool asTyped = false);

// Asks for a directory name (relative to the tree's current directory, or a
// full path) and makes it with every missing level; then the tree is read
// again with its bar on the new directory. True when one was made. Where the
// drive has the long-name services the name is a host name, made exactly
// as typed ("C:\My Projects\2025"), as a copy's destination is.
bool MakeDirectory();

// Marks every file of the file pane whose name matches `mask` (DOS
// wildcards); when all of them are marked already, unmarks them instead.
// Directories are never marked. False for a mask that is no file name.
bool MarkByMask(std::string_view mask);

// Asks for a mask such as *.TXT and marks by it. `pane` is the pane
// argument; only the file pane has files to mark.
void SelectByMask(uint8_t pane);

}  // namespace kvn::ovr
