// The operations of the commands that open prompts and windows of their
// own: the file mask (214), the key set (226), the screen height (218),
// the branch totals and the directory compare of the menu, and find file
// (207). The pane argument is 0 for the file pane, 2 for the tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

void Operation214(uint8_t pane);
void Operation226();
void Operation218();
void MenuOperationA(uint8_t pane);
void MenuOperationB(uint8_t pane);
void Operation207(uint8_t pane);

// Why a file mask cannot be used, or empty when it can: at most 12
// characters, no path, a name of 8 and an extension of 3 at most.
std::string FileMaskFault(std::string_view mask);

}  // namespace kvn::ovr
