// The operations of the commands that open prompts and windows of their
// own: the file mask, the key set, the screen height, the branch totals
// and the directory compare of the menu, and find file. The pane argument
// is 0 for the file pane, 2 for the tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

void ChooseFileMask(uint8_t pane);
void ToggleKeyMode();
void ToggleScreenHeight();
void ShowBranchTotals(uint8_t pane);
void CompareDirectories(uint8_t pane);
void FindFile(uint8_t pane);

// Why a file mask cannot be used, or empty when it can: at most 12
// characters, no path, a name of 8 and an extension of 3 at most.
std::string FileMaskFault(std::string_view mask);

}  // namespace kvn::ovr
