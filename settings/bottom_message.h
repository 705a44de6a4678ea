// A one-line message on the bottom screen row in the background colours,
// such as " Scanning drive C:\ " while the tree is read.
#pragma once

#include <string>
#include <string_view>

namespace kvn {

// Blanks the whole bottom row and writes `text` from its first column, both
// in pair 2 of the colour set.
void BottomMessage(std::string_view text);

// " Scanning drive " + drive + ":\ ".
std::string ScanningMessage(char drive);

}  // namespace kvn
