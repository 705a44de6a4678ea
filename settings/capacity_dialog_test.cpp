/*
 * Checks the two steps behind the capacity prompt without a screen: turning the text into a
 * number, then turning that into a buffer size and a rebuild flag. Both tests walk a table and
 * print the quoted text on failure, so that rows differing only in blanks can be told apart.
 */
#include "settings/capacity_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn {
namespace {

// Hexadecimal is read as a 32-bit pattern, so $FFFFFFFF comes back as -1, while decimal
// 2147483648, one past the largest signed value, is refused. A prefix or suffix without digits is
// no number either.
TEST(CapacityNumber, ReadsDecimalAndTheThreeHexForms) {
  struct Case {
    const char* text;
    bool ok;
    int64_t number;
  };
  // clang-format off
  //        text            ok     number
  const Case cases[] = {
      {"250",           true,  250},
      {"300   ",        true,  300},
      {"  42",          true,  42},
      {"0",             true,  0},
      {"-5",            true,  -5},
      {"1AH",           true,  26},
      {"1ah",           true,  26},
      {"$1A",           true,  26},
      {"0x1A",          true,  26},
      {"0X1a",          true,  26},
      {"$FFFFFFFF",     true,  -1},
      {"2147483647",    true,  2147483647},
      {"2147483648",    false, 0},
      {"99999999999",   false, 0},
      {"",              false, 0},
      {"   ",           false, 0},
      {"abc",           false, 0},
      {"12x",           false, 0},
      {"1 2",           false, 0},
      {"$",             false, 0},
      {"0x",            false, 0},
      {"H",             false, 0},
      {"1AG",           false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    int64_t number = 0;
    EXPECT_EQ(ReadCapacityNumber(c.text, number), c.ok) << '"' << c.text << '"';
    // A refused text promises nothing about the number, so the 0 in those rows is only a filler.
    if (c.ok) {
      EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    }
  }
}

// A directory takes 19 bytes: 300 gives 5700 and 1AH, which is 26, gives 494. Zero returns to the
// shipped 4750 without a rebuild; a negative or unreadable answer keeps the size. 200000000 would
// need 3800000000 bytes, so it is cut to 2147483645, the largest multiple of 19 that fits.
TEST(CapacityAnswer, SetsRestoresOrKeepsTheBufferSize) {
  struct Case {
    const char* text;
    int32_t before;
    int32_t after;
    bool rebuild;
  };
  // clang-format off
  //        text          before  after  rebuild
  const Case cases[] = {
      {"300",        4750,   5700,  true},
      {"1AH",        4750,   494,   true},
      {"$1A",        4750,   494,   true},
      {"0",          5700,   4750,  false},
      {"-3",         5700,   5700,  false},
      {"many",       5700,   5700,  false},
      {"",           5700,   5700,  false},
      // A buffer the program never stores as 0.
      {"junk",       0,      4750,  false},
      // A count whose bytes would wrap past 32 bits takes the largest that fits.
      {"200000000",  4750,   2147483647 / 19 * 19, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    CapacityAnswer answer = ApplyCapacityAnswer(c.text, c.before);
    EXPECT_EQ(answer.treeBufferBytes, c.after) << '"' << c.text << '"';
    EXPECT_EQ(answer.rebuildTree, c.rebuild) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kvn
