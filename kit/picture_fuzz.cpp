// Fuzz target: numbers shown through a picture.
// Input: the number (8 bytes, little end first), the thousands separator,
// then the picture.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/picture.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | data[i];
  char thousands = char(data[8]);
  std::string_view picture(reinterpret_cast<const char*>(data + 9), size - 9);

  std::string out = kit::FormatPicture(value, picture, thousands);
  FUZZ_CHECK(out.size() == picture.size());
  std::string digits = std::to_string(value);
  size_t positions = 0;
  for (char c : picture) positions += c == '#';
  auto separator = [&](size_t i) { return picture[i] == ',' ? thousands : picture[i]; };

  if (digits.size() > positions) {
    for (size_t i = 0; i < out.size(); ++i) FUZZ_CHECK(out[i] == (picture[i] == '#' ? '*' : separator(i)));
    return 0;
  }
  // The digit positions read the number right-aligned; a separator shows
  // only where a digit stands somewhere to its left.
  std::string shown;
  bool digitLeft = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (picture[i] == '#') {
      shown += out[i];
      digitLeft |= out[i] != ' ';
    } else {
      FUZZ_CHECK(out[i] == (digitLeft ? separator(i) : ' '));
    }
  }
  FUZZ_CHECK(shown == std::string(positions - digits.size(), ' ') + digits);
  return 0;
}
