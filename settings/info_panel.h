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
// Rows 1 and 2 only, with the label already held (copy and move call it for
// every file).
void ShowMarkedTotals();

}  // namespace kvn
