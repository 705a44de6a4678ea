// Making a directory from the panes, and marking the file pane's files by a
// mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

// The full name a typed directory name stands for: a name with a drive or a
// leading backslash as it is, any other below `treeDir`. Empty for a name
// with wildcards or nothing in it.
std::string DirectoryToMake(std::string_view typed, std::string_view treeDir);

// Asks for a directory name (relative to the tree's current directory, or a
// full path) and makes it with every missing level; then the tree is read
// again with its bar on the new directory. True when one was made.
bool MakeDirectory();

// Marks every file of the file pane whose name matches `mask` (DOS
// wildcards); when all of them are marked already, unmarks them instead.
// Directories are never marked. False for a mask that is no file name.
bool MarkByMask(std::string_view mask);

// Asks for a mask such as *.TXT and marks by it. `pane` is the pane
// argument; only the file pane has files to mark.
void SelectByMask(uint8_t pane);

}  // namespace kvn::ovr
