/*
 * Runs the text-screen layer against a simulated PC and reads the resulting cells, attributes and
 * heap figures back from it. A TestPc has to exist before any screen call, so each test builds its
 * own, and FillScreen then gives a known background that shows stray writes. Rows and columns
 * count from 1. Single cells are named row first, while areas, frames and windows take x1, y1, x2,
 * y2.
 */
#include "kit/screen.h"

#include <gtest/gtest.h>

#include "kit/colors.h"
#include "kit/frame.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

// One run covers the screen because FillCells goes on from the end of a row into the next: 80 by
// 25 gives 2000 cells from (1, 1).
void FillScreen(uint8_t ch, uint8_t attr) { FillCells(1, 1, ScreenWidth() * ScreenHeight(), ch, attr); }

TEST(ScreenLayer, WritesRunOnIntoTheNextRowAndStopAtTheLastCell) {
  testkit::TestPc pc;
  FillScreen('.', 0x07);
  // Columns 79 and 80 take "AB"; "CD" goes on in row 2 from column 1, and the dot after it shows
  // where the run ended.
  WriteAt("ABCD", 1, 79, 0x4E);
  EXPECT_EQ(pc.Text(1, 79, 2), "AB");
  EXPECT_EQ(pc.Text(2, 1, 3), "CD.");
  EXPECT_EQ(pc.Attrs(2, 1, 3), "4E 4E 07");
  WriteAt("XYZ", 25, 79, 0x1F);  // only two cells are left
  EXPECT_EQ(pc.Text(25, 79, 2), "XY");
  WriteAt("Q", 26, 1, 0x1F);  // below the screen: nothing
  WriteAt("Q", 0, 5, 0x1F);
  WriteAt("Q", 3, 81, 0x1F);
  EXPECT_EQ(pc.Row(3), std::string(80, '.'));
  // Only one of the ten cells exists, so the other nine must be dropped.
  FillCells(25, 80, 10, 'F', 0x70);
  EXPECT_EQ(pc.Char(25, 80), 'F');
  // Reading off the screen gives 0 instead of a cell.
  EXPECT_EQ(CharAt(26, 1), 0);
  EXPECT_EQ(ReadChars(1, 79, 4), "ABCD");
}

TEST(ScreenLayer, CursorIsNeverMovedByDirectWrites) {
  testkit::TestPc pc;
  GotoRowCol(5, 7);
  WriteAt("HELLO", 10, 10, 0x07);
  FillCells(12, 1, 30, ' ', 0x70);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 7);
}

TEST(ScreenLayer, SavedAreaComesBackCellForCell) {
  testkit::TestPc pc;
  // Each row gets its own letter and attribute, so a cell restored to the wrong row would show.
  for (int r = 1; r <= 25; ++r) FillCells(r, 1, 80, uint8_t('A' + r % 26), uint8_t(r));
  std::string before = pc.Screen();
  uint32_t freeBefore = pc::MemAvail();
  {
    SavedArea area;
    ASSERT_TRUE(area.Save(9, 16, 72, 21));
    // Columns 9 to 72 are 64, rows 16 to 21 are 6, and a cell takes two bytes: 768 in all.
    EXPECT_EQ(area.Bytes(), 64u * 6u * 2u);
    EXPECT_LT(pc::MemAvail(), freeBefore);
    FillScreen(' ', 0x00);
    area.Restore();
    area.Release();
    // Screen() holds 81 characters for a row, one more than its 80 cells, so row 16 starts at 15 *
    // 81 = 1215 and column 9 lies 8 further on.
    EXPECT_EQ(pc.Text(16, 9, 64), before.substr(size_t(15 * 81 + 8), 64));
    EXPECT_EQ(pc.Attrs(16, 1, 8), "00 00 00 00 00 00 00 00");  // outside: not restored
    EXPECT_EQ(pc.Attrs(16, 9, 3), "10 10 10");
  }
  EXPECT_EQ(pc::MemAvail(), freeBefore);
}

TEST(ScreenLayer, SavingFailsCleanlyWhenTheHeapIsFull) {
  testkit::TestPc pc;
  uint32_t all = pc::MaxAvail();
  // Takes the largest free block whole, so that the 768 bytes Save needs cannot be had until
  // FreeMem gives it back.
  pc::FarPtr hog = pc::GetMem(all);
  ASSERT_FALSE(hog.IsNull());
  SavedArea area;
  EXPECT_FALSE(area.Save(9, 16, 72, 21));
  EXPECT_FALSE(area.Holding());
  area.Restore();  // nothing held: nothing written
  pc::FreeMem(hog, all);
  EXPECT_TRUE(area.Save(9, 16, 72, 21));
}

TEST(ScreenLayer, SavedAreaIsClippedToTheScreen) {
  testkit::TestPc pc;
  FillScreen('x', 0x07);
  SavedArea area;
  ASSERT_TRUE(area.Save(70, 20, 200, 90));
  // Of the area asked for, columns 70 to 80 and rows 20 to 25 lie on the screen: 11 * 6 * 2 = 132
  // bytes.
  EXPECT_EQ(area.Bytes(), 11u * 6u * 2u);
  FillScreen(' ', 0x07);
  area.Restore();
  EXPECT_EQ(pc.Text(25, 70, 11), std::string(11, 'x'));
  EXPECT_EQ(pc.Char(25, 69), ' ');
  EXPECT_FALSE(area.Save(81, 1, 90, 5));  // wholly off the screen
}

TEST(ScreenLayer, FramesUseTheirLineSetsAndStayOnTheScreen) {
  testkit::TestPc pc;
  FillScreen(' ', 0x07);
  struct Case {
    const FrameChars& chars;
    const char* top;
    const char* side;
    const char* bottom;
  };
  const Case cases[] = {
      {kSingleFrame, "┌──┐", "│  │", "└──┘"},
      {kDoubleFrame, "╔══╗", "║  ║", "╚══╝"},
      {kDoubleTopFrame, "╒══╕", "│  │", "╘══╛"},
      {kDoubleSideFrame, "╓──╖", "║  ║", "╙──╜"},
  };
  for (const Case& c : cases) {
    // The corners are columns 3 and 6 and rows 2 and 4, so each frame is four cells wide with a
    // single row inside.
    DrawFrame(3, 2, 6, 4, c.chars, 0x1E);
    EXPECT_EQ(pc.Text(2, 3, 4), c.top) << c.top;
    EXPECT_EQ(pc.Text(3, 3, 4), c.side) << c.top;
    EXPECT_EQ(pc.Text(4, 3, 4), c.bottom) << c.top;
  }
  EXPECT_EQ(pc.Attrs(2, 3, 4), "1E 1E 1E 1E");
  // The title's 7 characters stand in the 19 cells between the corners: (19 - 7) / 2 = 6 line
  // characters come first, so it starts at column 10 + 1 + 6 = 17.
  DrawFrame(10, 6, 30, 9, kSingleFrame, 0x1E, " Title ", 0x1F);
  EXPECT_EQ(pc.Text(6, 10, 21), "┌────── Title ──────┐");
  EXPECT_EQ(pc.Attr(6, 17), 0x1F);
  // Larger than the screen: the visible sides are drawn, nothing runs on.
  FillScreen(' ', 0x07);
  DrawFrame(70, 20, 120, 40, kSingleFrame, 0x1E);
  EXPECT_EQ(pc.Text(20, 70, 11), "┌──────────");
  EXPECT_EQ(pc.Text(25, 70, 1), "│");
  EXPECT_EQ(pc.Text(21, 71, 10), std::string(10, ' '));
}

TEST(ScreenLayer, ClearWindowBlanksOnlyTheWindowInTheTextAttribute) {
  testkit::TestPc pc;
  FillScreen('#', 0x07);
  SetWindow(10, 17, 71, 20);
  SetTextAttr(0x70);
  ClearWindow();
  // The window is 62 columns wide; reading 64 from column 9 takes in one untouched neighbour on
  // either side.
  EXPECT_EQ(pc.Text(17, 9, 64), "#" + std::string(62, ' ') + "#");
  EXPECT_EQ(pc.Attrs(20, 9, 3), "07 70 70");
  EXPECT_EQ(pc.Text(16, 10, 62), std::string(62, '#'));
  EXPECT_EQ(pc.Text(21, 10, 62), std::string(62, '#'));
  EXPECT_EQ(CursorRow(), 17);
  EXPECT_EQ(CursorCol(), 10);
  TextWindow w = CurrentWindow();
  EXPECT_EQ(w.x1, 10);
  EXPECT_EQ(w.y2, 20);
  // Corners beyond the screen are pulled to its edges, not refused.
  SetWindow(-5, 0, 500, 99);
  w = CurrentWindow();
  EXPECT_EQ(w.x1, 1);
  EXPECT_EQ(w.y1, 1);
  EXPECT_EQ(w.x2, 80);
  EXPECT_EQ(w.y2, 25);
  FullScreenWindow();
}

TEST(ScreenLayer, ColorMonoFollowsTheDisplay) {
  struct Case {
    const char* display;
    uint8_t expected;
  };
  const Case cases[] = {{"vga", 0xF1}, {"ega", 0xF1}, {"cga", 0xF1}, {"mono", 0x70}};
  for (const Case& c : cases) {
    testkit::TestPc pc({.display = c.display});
    EXPECT_EQ(ColorMono(0xF1, 0x70), c.expected) << c.display;
    // The table entry must choose between its colour and mono values just as the two plain
    // arguments do.
    EXPECT_EQ(ColorMono(kShippedColors[14]), c.expected) << c.display;
  }
}

TEST(ScreenLayer, CursorShapesAndBlinkSwitch) {
  testkit::TestPc pc;
  for (CursorShape s : {CursorShape::Hidden, CursorShape::Block, CursorShape::Underline, CursorShape::Half}) {
    SetCursorShape(s);
    EXPECT_EQ(GetCursorShape(), s) << int(s);
  }
  InsertCursor();
  CursorShape insert = GetCursorShape();
  OverwriteCursor();
  // Only a difference between the two cursors is asked for, not a particular shape for either.
  EXPECT_NE(GetCursorShape(), insert);
  SetBlink(false);
  EXPECT_FALSE(BlinkOn());
  SetBlink(true);
  EXPECT_TRUE(BlinkOn());
}

}  // namespace
}  // namespace kit
