// Words of a command line.
#pragma once

#include <string>
#include <string_view>

namespace kvn::ovr {

// Word `number` (from 1) of the text, words being separated by blanks:
// for 1 the text up to its first blank, leading blanks skipped. Empty when
// the text has fewer words or the number is below 1.
std::string FirstWord(std::string_view text, int number);

}  // namespace kvn::ovr
