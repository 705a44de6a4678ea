// The question box both programs ask every yes/no question with: a framed
// panel six rows above the bottom of the screen, the question, and the
// buttons YES, NO and ESC.
#pragma once

#include <string_view>

namespace common {

// True for YES. `escaped` is set false when the box opens and true when the
// user chose ESC (the answer is then NO). The question is cut to the box's
// inside (60 characters on an 80-column screen). When the screen area under
// the box cannot be saved (no heap for it), the same question and buttons
// stand on the two bottom rows instead, which are blanked afterwards. Left
// changed for the caller: the text window (the box's inside, when there was
// a box), the hidden cursor, blinking off.
bool AskYesNo(bool& escaped, std::string_view prompt);

}  // namespace common
