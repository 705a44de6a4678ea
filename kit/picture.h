// Number pictures: a mask such as "###,###,###" in which every "#" is a digit
// position and any other character a separator shown only between digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// The number right-aligned in the picture: empty leading positions (and the
// separators among them) are blanks. A number with more digits than the
// picture has positions shows "*" in every digit position, separators kept.
// A "," in the picture is written as `thousands` (the DOS country setting).
std::string FormatPicture(uint64_t value, std::string_view picture, char thousands = ',');

}  // namespace kit
