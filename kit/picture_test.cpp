/*
 * Compares FormatPicture with a table of numbers, pictures, separators and expected strings.
 */
#include "kit/picture.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// The nine positions of "###,###,###" hold up to 999,999,999, so 1000000000 with its ten digits
// turns to stars while the separators stay. In "#,###,###" the number 1234 uses four of seven
// positions: the right comma has the digit 1 on its left and is shown, the left one has none and
// becomes a blank.
TEST(FormatPicture, RightAlignsDigitsAndShowsSeparatorsOnlyBetweenDigits) {
  struct Case {
    uint64_t value;
    const char* picture;
    char thousands;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
    {0,            "###,###,###", ',', "          0"},
    {7,            "###,###,###", ',', "          7"},
    {999,          "###,###,###", ',', "        999"},
    {1000,         "###,###,###", ',', "      1,000"},
    {5120,         "###,###,###", ',', "      5,120"},
    {123456,       "###,###,###", ',', "    123,456"},
    {1234567,      "###,###,###", ',', "  1,234,567"},
    {123456789,    "###,###,###", ',', "123,456,789"},
    {1000000000,   "###,###,###", ',', "***,***,***"},
    {4294967295u,  "###,###,###", ',', "***,***,***"},
    {1234567,      "###,###,###", '.', "  1.234.567"},
    {1000000000,   "###,###,###", '.', "***.***.***"},
    {42,           "###",         ',', " 42"},
    {1234,         "###",         ',', "***"},
    {1234,         "#,###,###",   ',', "    1,234"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPicture(c.value, c.picture, c.thousands), c.expected) << c.value << " in " << c.picture;
  }
}

}  // namespace
}  // namespace kit
