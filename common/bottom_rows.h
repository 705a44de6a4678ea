// The two bottom rows every question and message of the main screen uses.
#pragma once

#include <string_view>

namespace common {

// Both rows blank: 2 x width cells of character 0 in attribute 07h.
void BlankBottomRows();
// Character 07h to standard output.
void SoundBell();
// `message` centred in 80 columns on the row above the last in 4Fh (a
// message of 80 characters or more from column 1, running on), and
// "<press key or mouse>" centred on the last row in E1h; returns once a key
// was read or a button pressed and released.
void ShowFailureAndWait(std::string_view message);

}  // namespace common
