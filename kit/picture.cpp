#include "kit/picture.h"

#include <string>

namespace kit {

std::string FormatPicture(uint64_t value, std::string_view picture, char thousands) {
  size_t positions = 0;
  for (char c : picture) positions += (c == '#');
  std::string digits = std::to_string(value);
  std::string out(picture);
  if (digits.size() > positions) {
    for (char& c : out) c = (c == '#') ? '*' : (c == ',' ? thousands : c);
    return out;
  }
  // Pre: the digits fit; fill the picture from its right end.
  size_t next = digits.size();
  bool started = true;  // a digit stands to the right of the current position
  for (size_t i = out.size(); i-- > 0;) {
    if (out[i] == '#') {
      if (next > 0) {
        out[i] = digits[--next];
        started = true;
      } else {
        out[i] = ' ';
        started = false;
      }
    } else {
      // A separator needs a digit on its left as well as on its right.
      bool digitLeft = next > 0;
      out[i] = (started && digitLeft) ? (out[i] == ',' ? thousands : out[i]) : ' ';
    }
  }
  return out;
}

}  // namespace kit
