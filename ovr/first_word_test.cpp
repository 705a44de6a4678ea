/*
 * Checks FirstWord against a table of texts, word numbers and expected words; a failing row prints
 * its text and number.
 */
#include "ovr/first_word.h"

#include <gtest/gtest.h>

namespace kvn::ovr {
namespace {

// Asking for word 4 of three, or for number 0 or -1, must give an empty string, and runs of blanks
// must not count as words.
TEST(FirstWord, GivesTheNumberedWordOfABlankSeparatedText) {
  struct Case {
    const char* text;
    int number;
    const char* word;
  };
  // clang-format off
  const Case cases[] = {
    {"PKZIP.EXE -a X.ZIP",   1, "PKZIP.EXE"},
    {"PKZIP.EXE -a X.ZIP",   2, "-a"},
    {"PKZIP.EXE -a X.ZIP",   3, "X.ZIP"},
    {"PKZIP.EXE -a X.ZIP",   4, ""},
    {"EDIT.COM",             1, "EDIT.COM"},
    {"  C:\\DOS\\EDIT.COM  A", 1, "C:\\DOS\\EDIT.COM"},
    {"A   B",                2, "B"},
    {"",                     1, ""},
    {"   ",                  1, ""},
    {"A B",                  0, ""},
    {"A B",                 -1, ""},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(FirstWord(c.text, c.number), c.word) << "'" << c.text << "' " << c.number;
}

}  // namespace
}  // namespace kvn::ovr
