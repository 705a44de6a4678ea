/*
 * Checks the text, colours and limits of the bottom row's message.
 */
#include "settings/bottom_message.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/screen.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

TEST(BottomMessage, FillsTheBottomRowInPairTwoOfTheScreenKind) {
  struct Case {
    const char* display;
    uint8_t attr;
  };
  // clang-format off
  //        display  attr (pair 2: 1E colour, 07 mono)
  const Case cases[] = {
      {"vga",  0x1E},
      {"mono", 0x07},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc({.display = c.display});
    // 160 cells from the start of row 24 cover rows 24 and 25, so the old text must vanish from
    // one and stay in the other.
    kit::FillCells(24, 1, 160, 'x', 0x4E);
    BottomMessage(ScanningMessage('C'));
    // The message has 20 characters, so 60 blanks complete the row of 80.
    EXPECT_EQ(pc.RowBytes(25), " Scanning drive C:\\ " + std::string(60, ' ')) << c.display;
    EXPECT_EQ(pc.Attr(25, 1), c.attr) << c.display;
    EXPECT_EQ(pc.Attr(25, 80), c.attr) << c.display;
    EXPECT_EQ(pc.RowBytes(24), std::string(80, 'x')) << "the row above stays as it was";
  }
}

TEST(BottomMessage, NeverRunsOnPastTheScreen) {
  testkit::TestPc pc;
  BottomMessage(std::string(100, 'm'));
  EXPECT_EQ(pc.RowBytes(25), std::string(80, 'm'));
}

}  // namespace
}  // namespace kvn
