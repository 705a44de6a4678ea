// The two bottom rows as the operations ask and tell on them.
#pragma once

#include <string_view>

namespace kvn::ovr {

// 2 x 80 cells from the row above the bottom one, blanks in 07h.
void BlankBottomRows();
// A message in 4Eh on the bottom row; waits for a key or button, then
// blanks the two rows again.
void TellAndWait(std::string_view message);
// A hint in F0h on the row above the bottom one.
void ShowHint(std::string_view hint);

}  // namespace kvn::ovr
