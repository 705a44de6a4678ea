/*
 * Draws windows on a simulated PC and checks them by reading back characters, attributes and frame
 * rectangles. Each test sets up a TestPc before its window, gives the window a rectangle and
 * colours through Init, and adds headers, items or scroll bars before drawing. Mouse tests queue
 * the whole gesture first; ReadKeyOrButton then takes the press, and only after that may
 * EvaluateMouse follow the remaining events. Mind the argument order: the pc calls take row before
 * column, while CellRect, PlaceOf and HitTest take column before row.
 */
#include "kit/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window_colors.h"
#include "pc/console/headless.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

// A window whose inside is blank; the frame and what sits on it are the test.
class PlainWindow : public Window {};

// Gives frame, header and text different attributes, so a check can tell which part painted a
// cell. Both bytes of a pair are equal, so RoleAttr yields the same value on a colour or a
// monochrome screen.
ColorSet TestColors() {
  ColorSet c = kShippedColors;
  c[role::kFrame] = {0x1E, 0x1E};
  c[role::kHeader] = {0x1F, 0x1F};
  c[role::kText] = {0x17, 0x17};
  return c;
}

// Lays a known character and attribute under a window, so that cells it covers, gives back or
// never touches can be told apart.
void FillScreen(char ch, uint8_t attr) {
  for (int row = 1; row <= ScreenHeight(); ++row) FillCells(row, 1, ScreenWidth(), uint8_t(ch), attr);
}

TEST(Window, DrawsItsFrameAndTheAlternateFrameWhileInactive) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({10, 5, 20, 9}, TestColors());
  // Setting the alternate frame changes nothing yet: the first Draw still shows double lines
  // because the window is active.
  w.SetAltFrame(kSingleLines, 0x07);
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(pc.Text(5, 10, 11), "╔═════════╗");
  EXPECT_EQ(pc.Text(6, 10, 11), "║         ║");
  EXPECT_EQ(pc.Text(9, 10, 11), "╚═════════╝");
  EXPECT_EQ(pc.Attr(5, 10), 0x1E);
  EXPECT_EQ(pc.Attr(7, 15), 0x17);

  w.SetActive(false);
  w.DrawFrame();
  EXPECT_EQ(pc.Text(5, 10, 11), "┌─────────┐");
  EXPECT_EQ(pc.Text(7, 10, 11), "│         │");
  EXPECT_EQ(pc.Text(9, 10, 11), "└─────────┘");
  EXPECT_EQ(pc.Attrs(9, 10, 2), "07 07");
}

// The frame spans columns 10 to 21, which leaves ten columns, 11 to 20, for a header. Four
// characters therefore start at 11 on the left, at 11 + (10 - 4) / 2 = 14 in the centre and at 17
// on the right.
TEST(Window, PlacesHeadersOnTheTopOrBottomSide) {
  struct Case {
    HeaderPlace place;
    int row, col;
  };
  // clang-format off
  const Case cases[] = {
    {HeaderPlace::TopLeft,      5, 11}, {HeaderPlace::TopCenter,    5, 14}, {HeaderPlace::TopRight,    5, 17},
    {HeaderPlace::BottomLeft,  12, 11}, {HeaderPlace::BottomCenter,12, 14}, {HeaderPlace::BottomRight,12, 17},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new screen for each case, so a header left by the case before cannot satisfy the check.
    testkit::TestPc pc;
    PlainWindow w;
    w.Init({10, 5, 21, 12}, TestColors());
    w.AddHeader(" AB ", c.place);
    ASSERT_TRUE(w.Draw());
    EXPECT_EQ(pc.Text(c.row, c.col, 4), " AB ") << int(c.place);
    EXPECT_EQ(pc.Attrs(c.row, c.col, 4), "1F 1F 1F 1F") << int(c.place);
  }
}

TEST(Window, CutsAHeaderToTheFrameAndPlacesAFreeOneOffTheFrame) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({18, 2, 25, 10}, TestColors());
  // The frame is 8 columns wide, so 6 are left between its corners and the text keeps its first 6
  // characters; the corners stay whole.
  w.AddHeader("A VERY LONG HEADER", HeaderPlace::TopCenter);
  // The offsets count from the frame's top left corner: column 18 - 17 = 1, row 2 - 1 = 1. The
  // text is centred in the 80 columns, with (80 - 6) / 2 = 37 blanks on either side, and those
  // blanks take the attribute too.
  w.AddHeaderAt("S-Save", -17, -1, 80, 0x1E);
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(pc.Text(2, 18, 8), "╔A VERY╗");
  EXPECT_EQ(pc.Text(1, 1, 80), std::string(37, ' ') + "S-Save" + std::string(37, ' '));
  EXPECT_EQ(pc.Attr(1, 1), 0x1E);
}

TEST(Window, DrawsFrameItemsAtTheirCornersAndTellsWhichWasHit) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({34, 4, 79, 22}, TestColors());
  int zoom = w.AddFrameItem({Corner::TopRight, -1, "\x18", -1, -1, hotspot::kZoom, 0xF1});
  w.AddFrameItem({Corner::TopLeft, 0, "-", 0, 0, 14, 0xF1});
  w.AddHotSpot(Side::Top, hotspot::kMove);
  w.AddFrameItem({Corner::BottomRight, 0, "\xF0", 0, 0, hotspot::kResize, 0xF1});
  // The last two numbers bound the clickable part and count from the corner like the text's
  // offset. The text covers columns 35 to 37, but only column 36 answers with code 10.
  w.AddFrameItem({Corner::BottomLeft, 1, "\xDD\xFB\xB3", 2, 2, 10, 0xF1});
  w.AddFrameItem({Corner::BottomLeft, 6, "APP\xB3", 6, 8, 12, 0xF1});
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(pc.Text(4, 78, 2), "↑╗");
  EXPECT_EQ(pc.Text(4, 34, 2), "-═");
  EXPECT_EQ(pc.Text(22, 34, 10), "╚▌√│══APP│");
  EXPECT_EQ(pc.Text(22, 79, 1), "≡");
  EXPECT_EQ(pc.Attr(22, 36), 0xF1);

  struct Hit {
    int col, row;
    uint8_t code;
    int item;
  };
  // clang-format off
  const Hit hits[] = {
    {78, 4, hotspot::kZoom, zoom}, {34, 4, 14, 2}, {50, 4, hotspot::kMove, 0},
    {79, 22, hotspot::kResize, 3}, {36, 22, 10, 4}, {35, 22, 0, 0},
    {40, 22, 12, 5}, {42, 22, 12, 5}, {43, 22, 0, 0}, {34, 10, 0, 0}, {50, 10, 0, 0},
  };
  // clang-format on
  for (const Hit& h : hits) {
    // Starts at -1, a number no case expects, so a miss or a hit on the plain side passes only if
    // HitTest itself sets the item to 0. Items count from 1 in the order added; the hot spot on
    // the top side takes no number.
    int item = -1;
    EXPECT_EQ(w.Items().HitTest(w.Frame(), h.col, h.row, item), h.code) << h.col << "," << h.row;
    EXPECT_EQ(item, h.item) << h.col << "," << h.row;
  }
  // Changes the stored text only; the test redraws the frame before it looks for the new arrow.
  w.SetFrameItemText(zoom, "\x12");
  w.DrawFrame();
  EXPECT_EQ(pc.Text(4, 78, 1), "↕");
}

TEST(Window, BringsARectangleLargerThanTheScreenOntoIt) {
  testkit::TestPc pc;
  struct Case {
    CellRect asked, got;
  };
  // clang-format off
  const Case cases[] = {
    {{0, 0, 100, 60},  {1, 1, 80, 25}},
    {{70, 20, 90, 30}, {60, 15, 80, 25}},
    {{20, 10, 5, 2},   {5, 2, 20, 10}},
    {{79, 25, 79, 25}, {78, 23, 80, 25}},
  };
  // clang-format on
  for (const Case& c : cases) {
    PlainWindow w;
    // Init already settles the rectangle, before any drawing. A rectangle that fits is shifted
    // with its size kept: 70 to 90 is 21 columns and becomes 60 to 80. Swapped corners are put in
    // order, and a single cell grows to 3 by 3.
    w.Init(c.asked, TestColors());
    EXPECT_EQ(w.Frame(), c.got) << c.asked.x1 << "," << c.asked.y1 << "-" << c.asked.x2 << "," << c.asked.y2;
    EXPECT_TRUE(w.Draw());
  }
}

TEST(Window, NothingOnTheFrameOrBesideItLeavesTheScreen) {
  testkit::TestPc pc;
  FillScreen('.', 0x07);
  PlainWindow w;
  w.Init({76, 22, 80, 25}, TestColors(), winopt::kFramed | winopt::kShadow);
  w.AddHeader(" A LONG HEADER ", HeaderPlace::BottomRight);
  w.AddHeaderAt("FAR OFF", 10, -30, 20, 0x70);
  // Starts at column 76 - 85 = -9 and is 30 wide, so the 18 characters, centred behind 6 blanks,
  // begin at column -3. The four letters of LEFT fall off the screen, and the padding ends at
  // column 20.
  w.AddHeaderAt("LEFT OF THE SCREEN", -85, -3, 30, 0x70);
  w.AddFrameItem({Corner::TopRight, 3, "XYZ", 3, 5, 12, 0x70});
  // Would cover columns 74 to 76. Only the S lands on the frame; column 75 is on the screen but
  // outside the window, so it must keep its dot.
  w.AddFrameItem({Corner::TopLeft, -2, "QRS", -2, 0, 13, 0x70});
  w.AddScrollBar(Side::Bottom, 1, 1, kDefaultScrollChars, 0x70, 0x0F);
  ASSERT_TRUE(w.Draw());
  EXPECT_EQ(pc.Text(22, 75, 6), ".S═══╗");
  EXPECT_EQ(pc.Text(25, 75, 6), ".╚ A ╝");
  EXPECT_EQ(pc.Text(19, 1, 21), " OF THE SCREEN      .");
  int item = 0;
  EXPECT_EQ(w.Items().HitTest(w.Frame(), 76, 22, item), 13);
  EXPECT_EQ(w.Items().HitTest(w.Frame(), 80, 22, item), hotspot::kNone);
}

TEST(Window, DraggingTheTopSideMovesItWithinItsLimits) {
  testkit::TestPc pc;
  FillScreen('.', 0x07);
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors(), winopt::kFramed | winopt::kSaveUnder);
  w.AddHotSpot(Side::Top, hotspot::kMove);
  w.SetPosLimits({1, 3, 80, 23});
  ASSERT_TRUE(w.Draw());

  pc.Press(5, 15);
  pc.MoveMouse(7, 20);
  pc.MoveMouse(1, 30);  // above the limits: the window stops at row 3
  pc.Release(1, 30);
  ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(w.EvaluateMouse(), hotspot::kMove);
  // The pointer went from column 15 to 30 and from row 5 to 1, so the window moves 15 columns
  // right, to 25. Row 5 - 4 = 1 is held at the limit, row 3, and the size stays 20 by 10.
  EXPECT_EQ(w.Frame(), (CellRect{25, 3, 44, 12}));
  EXPECT_EQ(pc.Text(3, 25, 1), "╔");
  // What the window covered at its first place is back.
  EXPECT_EQ(pc.Text(5, 10, 15), "...............");
  EXPECT_EQ(pc.Text(14, 10, 20), "....................");
}

TEST(Window, AWindowThatKeepsNoCopyLeavesBlanksWhereItWas) {
  testkit::TestPc pc;
  FillScreen('.', 0x1E);
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors());
  w.AddHotSpot(Side::Top, hotspot::kMove);
  w.SetBackground(0x07);
  ASSERT_TRUE(w.Draw());
  pc.Press(5, 15);
  // No move comes between press and release, so the window gets to column 40 only because
  // NextDragCell hands over the release cell before it reports the end of the drag.
  pc.Release(5, 45);
  ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(w.EvaluateMouse(), hotspot::kMove);
  EXPECT_EQ(w.Frame(), (CellRect{40, 5, 59, 14}));
  EXPECT_EQ(pc.Text(5, 10, 31), std::string(20, ' ') + std::string(10, '.') + "╔");
  EXPECT_EQ(pc.Attr(5, 10), 0x07);
  EXPECT_EQ(pc.Text(15, 10, 3), "...");
}

// A drag whose release never comes (a terminal that lost it) ends at the
// next key, which stays to be read, and the button gives no more codes.
TEST(Window, AKeyEndsADragWhoseReleaseNeverComes) {
  testkit::TestPc pc;
  FillScreen('.', 0x07);
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors(), winopt::kFramed | winopt::kSaveUnder);
  w.AddHotSpot(Side::Top, hotspot::kMove);
  ASSERT_TRUE(w.Draw());
  pc.Press(5, 15);
  pc.MoveMouse(7, 20);
  pc.Type("k");
  ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(w.EvaluateMouse(), hotspot::kMove);
  EXPECT_EQ(w.Frame(), (CellRect{15, 7, 34, 16}));
  // Once the mouse events are used up the pointer stands still with the button down, and
  // NextDragCell then only looks whether a key is pending. The key is not consumed there, so it is
  // still the next thing read.
  EXPECT_EQ(ReadKeyOrButton(), testkit::KeyFor('k'));
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// What a window that keeps no copy leaves is what its uncover routine draws.
TEST(Window, AnUncoverRoutineDrawsWhatLiesBeneath) {
  testkit::TestPc pc;
  FillScreen('.', 0x1E);
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors());
  std::vector<CellRect> given;
  // Records every rectangle handed over, so the test can show that one move asks for the whole old
  // frame exactly once. The new place does not overlap the old one.
  w.SetUncover([&](const CellRect& cells) {
    given.push_back(cells);
    for (int row = cells.y1; row <= cells.y2; ++row) FillCells(row, cells.x1, cells.Width(), ':', 0x2A);
  });
  ASSERT_TRUE(w.Draw());
  ASSERT_TRUE(w.MoveTo(40, 5));
  EXPECT_EQ(given, (std::vector<CellRect>{{10, 5, 29, 14}}));
  EXPECT_EQ(pc.Text(5, 10, 31), std::string(20, ':') + std::string(10, '.') + "╔");
  EXPECT_EQ(pc.Attr(14, 29), 0x2A);
}

// The window starts as 20 by 10 with its corner at column 29, row 14. Dragging to column 12, row 6
// asks for 3 by 2 and gets the minimum; dragging to column 80, row 25 asks for 71 by 21, where the
// width stops at 50 and the height at the position limit, row 23.
TEST(Window, DraggingTheResizeCornerKeepsToTheSizeLimits) {
  struct Case {
    int toCol, toRow;
    CellRect got;
  };
  // clang-format off
  const Case cases[] = {
    {35, 18, {10, 5, 35, 18}},   // larger
    {12, 6,  {10, 5, 24, 7}},    // no smaller than 15 by 3
    {80, 25, {10, 5, 59, 23}},   // no larger than 50 wide, nor below the limits
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    PlainWindow w;
    w.Init({10, 5, 29, 14}, TestColors());
    w.AddFrameItem({Corner::BottomRight, 0, "\xF0", 0, 0, hotspot::kResize, 0x70});
    w.SetPosLimits({1, 3, 80, 23});
    w.SetSizeLimits(15, 3, 50, 25);
    ASSERT_TRUE(w.Draw());
    pc.Press(14, 29);
    pc.MoveMouse(c.toRow, c.toCol);
    pc.Release(c.toRow, c.toCol);
    ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
    EXPECT_EQ(w.EvaluateMouse(), hotspot::kResize);
    EXPECT_EQ(w.Frame(), c.got) << c.toCol << "," << c.toRow;
    EXPECT_EQ(pc.Text(c.got.y2, c.got.x2, 1), "≡") << c.toCol << "," << c.toRow;
  }
}

TEST(Window, TheZoomItemTogglesBetweenTheLimitsAndTheSizeBefore) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors());
  w.AddFrameItem({Corner::TopRight, -1, "\x18", -1, -1, hotspot::kZoom, 0x70});
  w.SetPosLimits({1, 3, 80, 23});
  ASSERT_TRUE(w.Draw());
  pc.Click(5, 28);
  ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(w.EvaluateMouse(), hotspot::kZoom);
  EXPECT_TRUE(w.Zoomed());
  EXPECT_EQ(w.Frame(), (CellRect{1, 3, 80, 23}));
  EXPECT_EQ(pc.Text(3, 79, 2), "↑╗");
  // The item hangs on the top right corner, so after the zoom it has to be clicked at row 3,
  // column 79, no longer at its first place.
  pc.Click(3, 79);
  ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(w.EvaluateMouse(), hotspot::kZoom);
  EXPECT_FALSE(w.Zoomed());
  EXPECT_EQ(w.Frame(), (CellRect{10, 5, 29, 14}));
}

TEST(Window, AClickOnTheFrameOutsideEveryItemOrOutsideTheWindowDoesNothing) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors(), winopt::kFramed | winopt::kShadow);
  w.AddFrameItem({Corner::TopRight, -1, "\x18", -1, -1, hotspot::kZoom, 0x70});
  ASSERT_TRUE(w.Draw());
  struct Case {
    int col, row;
    Window::Place place;
  };
  // clang-format off
  const Case cases[] = {
    {10, 5, Window::Place::Frame}, {20, 14, Window::Place::Frame}, {15, 8, Window::Place::Interior},
    {31, 10, Window::Place::Shadow}, {20, 15, Window::Place::Shadow}, {11, 15, Window::Place::Outside},
    {32, 10, Window::Place::Outside}, {1, 1, Window::Place::Outside},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(w.PlaceOf(c.col, c.row), c.place) << c.col << "," << c.row;
    pc.Click(c.row, c.col);
    ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
    EXPECT_EQ(w.EvaluateMouse(), hotspot::kNone) << c.col << "," << c.row;
    EXPECT_EQ(w.Frame(), (CellRect{10, 5, 29, 14}));
  }
  // The shadow darkens what lies beside and below, keeping its characters.
  EXPECT_EQ(pc.Attrs(10, 30, 2), "00 00");
  // The shadow is two columns wide on the right and one row high below, and the lower part starts
  // two columns in: column 11 keeps the plain attribute, column 12 is dark.
  EXPECT_EQ(pc.Attrs(15, 11, 2), "07 00");
}

TEST(Window, ASaveAreaThatCannotBeHadLeavesTheScreenAsItWas) {
  testkit::TestPc pc;
  FillScreen('x', 0x07);
  uint32_t all = pc::MaxAvail();
  // Takes all that MaxAvail reports, which leaves no room for the copy of the covered cells. Draw
  // must then fail before it writes a single cell, and the same window must still be drawable once
  // the memory is back.
  pc::FarPtr hog = pc::GetMem(all);
  PlainWindow w;
  w.Init({10, 5, 29, 14}, TestColors(), winopt::kFramed | winopt::kSaveUnder);
  EXPECT_FALSE(w.Draw());
  EXPECT_FALSE(w.OnScreen());
  EXPECT_EQ(pc.Text(5, 10, 20), std::string(20, 'x'));
  pc::FreeMem(hog, all);
  EXPECT_TRUE(w.Draw());
  EXPECT_EQ(pc.Text(5, 10, 1), "╔");
  w.Erase();
  EXPECT_EQ(pc.Text(5, 10, 20), std::string(20, 'x'));
}

TEST(Window, FollowsAChangeOfScreenHeightWithItsLimits) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({34, 4, 79, 22}, TestColors());
  w.SetPosLimits({1, 3, 80, 23});
  ASSERT_TRUE(SelectFont8x8(true));
  ASSERT_EQ(ScreenHeight(), 50);
  w.AdaptToScreen();
  // The screen gained 25 rows, so the bottom edges of the window and of its limits move down by
  // 25, from 22 to 47 and from 23 to 48, while the top edges stay.
  EXPECT_EQ(w.Frame(), (CellRect{34, 4, 79, 47}));
  EXPECT_EQ(w.PosLimits(), (CellRect{1, 3, 80, 48}));
  SelectFont8x8(false);
  w.AdaptToScreen();
  EXPECT_EQ(w.Frame(), (CellRect{34, 4, 79, 22}));
  // Zoomed, it takes the new limits whole.
  w.Zoom();
  SelectFont8x8(true);
  w.AdaptToScreen();
  EXPECT_EQ(w.Frame(), (CellRect{1, 3, 80, 48}));
}

TEST(ScrollBar, PlacesItsSliderByValueAndTellsThePartsApart) {
  testkit::TestPc pc;
  PlainWindow w;
  w.Init({10, 5, 30, 15}, TestColors());
  // The reference is still used after the second bar is added, so the window has to store its bars
  // where adding another does not move them.
  ScrollBar& v = w.AddScrollBar(Side::Right, 1, 1, kShadedScrollChars, 0xF0, 0x1F);
  ScrollBar& h = w.AddScrollBar(Side::Bottom, 12, 1, kDefaultScrollChars, 0x70, 0x0F);
  v.SetValue(0, 100);
  h.SetValue(8, 8);
  ASSERT_TRUE(w.Draw());
  // Rows 6..14: arrows at 6 and 14, track 7..13.
  std::string column;
  for (int row = 5; row <= 15; ++row) column += pc.Text(row, 30, 1);
  EXPECT_EQ(column, "╗▲▓░░░░░░▼╝");
  EXPECT_EQ(pc.Attr(7, 30), 0x1F);
  EXPECT_EQ(pc.Attr(8, 30), 0xF0);
  EXPECT_EQ(pc.Text(15, 22, 9), "◄▒▒▒▒▒■►╝");
  EXPECT_EQ(pc.Attr(15, 28), 0x0F);

  // Not drawn again: HitTest and ValueAt work from the value and the frame passed in. The track
  // has 7 cells and so 6 steps; 50 of 100 is step 3, row 10, and ValueAt turns row 10 back into
  // 50.
  v.SetValue(50, 100);
  struct Case {
    int col, row;
    ScrollPart part;
  };
  // clang-format off
  const Case cases[] = {
    {30, 6, ScrollPart::LessArrow}, {30, 14, ScrollPart::MoreArrow}, {30, 10, ScrollPart::Slider},
    {30, 7, ScrollPart::TrackBefore}, {30, 13, ScrollPart::TrackAfter}, {30, 5, ScrollPart::None},
    {29, 10, ScrollPart::None},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(v.HitTest(w.Frame(), c.col, c.row), c.part) << c.row;
  EXPECT_EQ(v.ValueAt(w.Frame(), 30, 7), 0);
  EXPECT_EQ(v.ValueAt(w.Frame(), 30, 13), 100);
  EXPECT_EQ(v.ValueAt(w.Frame(), 30, 10), 50);
}

}  // namespace
}  // namespace kit
