// The info panel: rows 1 and 2 (key mode, drive, label, disk and memory
// figures; marked total, banner, list total) and the bottom row's
// description of the entry under the bar.
#pragma once

#include <string>

namespace kvn {

// The label of CurrentDrive as last read; "NO VOLUME" when it cannot be read.
std::string& VolumeLabel();

// The file pane's change handler: rows 1 and 2 and the current file entry.
// Also makes the listed directory the current DOS directory.
void ShowItemInfo();
// The tree pane's change handler: rows 1 and 2 and the tree's current
// directory. Makes the root of CurrentDrive the current DOS directory.
void ShowTreeInfo();
// What the bottom row says beside the tree's directory when the drive has
// more directories than the tree holds: the key of the capacity dialog, as
// the pick lists' table binds it.
std::string TreeFullHint();
// Rows 1 and 2 only, with the label already held (copy and move call it for
// every file).
void ShowMarkedTotals();

}  // namespace kvn
