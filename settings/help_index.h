// The program's help: the index of topics in the help window, a topic's
// text, and back to the index. The window's place is kept in HelpWindow.
#pragma once

#include <cstdint>
#include <span>

#include "kit/help_data.h"

namespace kvn {

// Opens the help at the index and returns when the user closes it. Without
// the memory for the window: a beep and nothing else.
void HelpIndex();
// What the pick lists, menus, the editor and the browser call for F1 and
// both buttons.
void HelpHook();

// The topics and texts, as the program ships them.
std::span<const uint8_t> HelpData();

}  // namespace kvn
