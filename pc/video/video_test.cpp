/*
 * Runs the video services on a headless PC and checks what they leave behind in three places: the
 * cells of video memory, the BIOS data area at 0040h, and what the headless console recorded (host
 * output, frames, bells). A test boots its own TestPc first, because the video state is one object
 * for the whole process and a boot resets it. Tests of the parting lines put the PC in an inner
 * block and read the host output once more after that block, when the PC has ended.
 */
#include "pc/video/video.h"

#include <gtest/gtest.h>

#include "pc/console/headless.h"
#include "pc/internal/console/streams.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

// Writes through standard stream 1 rather than calling Teletype, so the tests also cover the
// choice between host and screen.
void WriteOut(std::string_view text) {
  internal::WriteStdStream(1, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Video, SetsTheModesEachDisplayKnows) {
  // clang-format off
  const struct { const char* display; uint8_t asked, mode; uint16_t segment; bool color; } kCases[] = {
    {"vga",  3, 3, 0xB800, true},
    {"vga",  2, 2, 0xB800, false},   // black-and-white text counts as monochrome
    {"ega",  7, 3, 0xB800, true},    // a colour adapter keeps its mode
    {"cga",  3, 3, 0xB800, true},
    {"mcga", 5, 3, 0xB800, true},
    {"mono", 3, 7, 0xB000, false},
    {"mono", 7, 7, 0xB000, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // A refused mode returns before touching anything, so the "ega" 7 row reads back the mode 3
    // and the BIOS fields that the boot stored.
    testkit::TestPc pc({.display = c.display});
    SetVideoMode(c.asked);
    SCOPED_TRACE(std::string(c.display) + " mode " + std::to_string(c.asked));
    EXPECT_EQ(VideoMode(), c.mode);
    EXPECT_EQ(VideoSegment(), c.segment);
    EXPECT_EQ(IsColorDisplay(), c.color);
    EXPECT_EQ(ScreenCells(), Mem(FarPtr{c.segment, 0}));
    EXPECT_EQ(PeekB(0x40, 0x49), c.mode);
    // The BIOS field holds rows - 1, so 25 rows read as 24.
    EXPECT_EQ(PeekB(0x40, 0x84), 24);
  }
}

TEST(Video, TakesThe8x8FontOnlyOnEgaOrBetterWithTheTerminalRows) {
  // clang-format off
  const struct { const char* display; int terminalRows; int rows; } kCases[] = {
    {"vga",  50, 50}, {"vga",  49, 25}, {"ega",  43, 43}, {"ega",  25, 25},
    {"mcga", 50, 25}, {"cga",  50, 25}, {"mono", 50, 25},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // The terminal height decides: VGA wants 50 rows, so 49 falls back to 25, while EGA is content
    // with 43. The other displays stay at 25 even on a terminal of 50.
    testkit::TestPc pc({.display = c.display, .terminalRows = c.terminalRows});
    SCOPED_TRACE(std::string(c.display) + " on " + std::to_string(c.terminalRows) + " rows");
    EXPECT_EQ(SetFont8x8(true), c.rows > 25);
    EXPECT_EQ(ScreenRows(), c.rows);
    EXPECT_EQ(PeekB(0x40, 0x84), c.rows - 1);
    SetFont8x8(false);
    EXPECT_EQ(ScreenRows(), 25);
  }
}

TEST(Video, ModeSetClearsTheScreenAndBringsBack25RowsAndBlinking) {
  testkit::TestPc pc;
  SetFont8x8(true);
  SetBlink(false);
  ScreenCells()[0] = 'X';
  ScreenCells()[1] = 0x1F;
  SetVideoMode(3);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_TRUE(BlinkEnabled());
  // TestPc counts rows and columns from 1, so (1, 1) is the cell written above at offset 0.
  EXPECT_EQ(pc.Char(1, 1), ' ');
  EXPECT_EQ(pc.Attr(1, 1), 0x07);
  int row, col;
  GetCursorPos(row, col);
  // Folds both numbers into one check; neither can be negative, so 0 means both are 0.
  EXPECT_EQ(row * 100 + col, 0);
}

TEST(Video, TeletypeMovesTheCursorWrapsAndScrollsInsideItsWindow) {
  testkit::TestPc pc;
  SetVideoMode(3);
  // Colours row 9 only, so the scroll below can be seen to carry attributes along with characters.
  for (int c = 1; c <= 80; ++c) ScreenCells()[((9 - 1) * 80 + c - 1) * 2 + 1] = 0x1E;
  SetTeletypeWindow(5, 10);
  ScreenCells()[(4 * 80) * 2] = 'T';   // row 5: the window's first row, scrolled away
  ScreenCells()[(10 * 80) * 2] = 'K';  // row 11: below the window, kept
  SetCursorPos(9, 0);                  // row 10, the window's last
  // Backspace only moves the cursor: "ab" puts it in column 2, \b takes it to 1, 'c' replaces 'b',
  // \r returns to 0 and 'X' replaces 'a'. That leaves "Xc" with the cursor in column 1.
  for (char ch : std::string("ab\bc\rX")) Teletype(uint8_t(ch));
  EXPECT_EQ(pc.Text(10, 1, 3), "Xc ");
  // The cursor is on the window's last row, so rows 6 to 10 move up to 5 to 9, and 'T' is
  // overwritten. A line feed keeps the column, hence the 1 expected below.
  Teletype('\n');
  EXPECT_EQ(pc.Text(9, 1, 3), "Xc ") << "the window scrolled up by one";
  EXPECT_EQ(pc.Text(4 + 1, 1, 1), " ");
  EXPECT_EQ(pc.Text(11, 1, 1), "K");
  EXPECT_EQ(pc.Attr(8, 1), 0x1E) << "row 9's attribute moved up with it";
  EXPECT_EQ(pc.Attr(10, 1), 0x07) << "the new line takes the attribute under the cursor";
  int row, col;
  GetCursorPos(row, col);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(col, 1);
  SetCursorPos(9, 79);
  // Writing in column 79 advances to 80, which wraps to 0 and scrolls at once, so 'Z' is already
  // on row 9 when it is looked up. The cursor ends at row 9, column 0, or 900.
  Teletype('Z');
  GetCursorPos(row, col);
  EXPECT_EQ(pc.Text(9, 80, 1), "Z") << "the line wrapped and scrolled";
  EXPECT_EQ(row * 100 + col, 900);
  Teletype(0x07);
  EXPECT_EQ(headless::BellCount(), 1);
}

TEST(Video, CursorShapeAndPositionLandInTheBiosDataArea) {
  testkit::TestPc pc;
  SetCursorPos(12, 34);
  SetCursorShape(0x20, 0x07);
  EXPECT_EQ(PeekB(0x40, 0x50), 34);
  EXPECT_EQ(PeekB(0x40, 0x51), 12);
  // The end line is the low byte and the start line the high byte, so start 20h and end 07h read
  // as the word 2007h.
  EXPECT_EQ(PeekW(0x40, 0x60), 0x2007);
  uint8_t start, end;
  GetCursorShape(start, end);
  EXPECT_EQ(start, 0x20);
  EXPECT_EQ(end, 0x07);
}

TEST(Video, StandardOutputGoesToTheHostUntilTheScreenIsUsedAndItsLastLinesAreRepeated) {
  {
    testkit::TestPc pc;
    WriteOut("before \xC9\xCD\xBB\r\n");
    // From here the screen is in use, and standard output lands in video memory instead of on the
    // host.
    SetVideoMode(3);
    WriteOut("first screen\r\n");
    EXPECT_EQ(pc.Text(1, 1, 12), "first screen");
    SetVideoMode(3);  // clears: what came before is not repeated
    WriteOut("Bye\r\n");
    EXPECT_EQ(headless::HostOutput(), "before ╔═╗\n");
  }
  // Read after the PC has ended: only the text written since the last clear is repeated, so "first
  // screen" is absent.
  EXPECT_EQ(headless::HostOutput(), "before ╔═╗\nBye\n");
}

TEST(Video, DirectWritesIntoVideoMemoryPutTheScreenInUse) {
  {
    testkit::TestPc pc;
    // No video call is made here: the screen counts as used because a cell no longer holds the
    // boot's blank, 0720h.
    ScreenCells()[0] = 'A';
    WriteOut("on screen");
    EXPECT_EQ(pc.Text(1, 1, 9), "on screen");
    EXPECT_EQ(headless::HostOutput(), "");
    // A program that blanks the screen itself starts its parting lines anew.
    for (int i = 0; i < 80 * 25; ++i) ScreenCells()[i * 2] = ' ';
    WriteOut("Done.\r\n");
  }
  EXPECT_EQ(headless::HostOutput(), "Done.\n");
}

TEST(Video, LongWorkFlushesAtMostEvery50Milliseconds) {
  testkit::TestPc pc;
  SetVideoMode(3);
  // Stamps the time of the last flush, from which the 50 ms below are counted.
  FlushScreen();
  int frames = headless::FramesShown();
  for (int i = 0; i < 1000; ++i) {
    ScreenCells()[0] = uint8_t('0' + i % 10);
    FlushIfDue();
  }
  EXPECT_EQ(headless::FramesShown(), frames) << "no time passed";
  headless::AdvanceClock(49);
  FlushIfDue();
  EXPECT_EQ(headless::FramesShown(), frames);
  // 49 + 1 reaches the 50 ms limit. The first call flushes and stamps the time again, so the
  // second finds 0 ms elapsed and adds no frame.
  headless::AdvanceClock(1);
  FlushIfDue();
  FlushIfDue();
  EXPECT_EQ(headless::FramesShown(), frames + 1);
}

TEST(Video, ShowsNothingBeforeTheScreenIsUsed) {
  testkit::TestPc pc;
  FlushScreen();
  // 100 ms makes the next call due, so the count of 0 comes from the unused screen and not from
  // the interval.
  headless::AdvanceClock(100);
  FlushIfDue();
  EXPECT_EQ(headless::FramesShown(), 0);
}

TEST(Video, TheBorderAndTheHostLineStayAsTheProgramSetThemUntilTheNextBoot) {
  {
    testkit::TestPc pc;
    EXPECT_EQ(BorderColor(), -1) << "the terminal's own colour at boot";
    EXPECT_EQ(HostLine(), "");
    SetBorderColor(0x1E >> 4);
    SetHostLine("/home/u/Long Name.txt");
    SetVideoMode(3);
    SetFont8x8(true);
    EXPECT_EQ(BorderColor(), 1);
    EXPECT_EQ(HostLine(), "/home/u/Long Name.txt");
    SetBorderColor(0x123);
    EXPECT_EQ(BorderColor(), 3) << "four bits, as the register has";
    SetBorderColor(-7);
    EXPECT_EQ(BorderColor(), -1);
  }
  // Only a new boot resets the border and the host line; the mode set and font change above left
  // both alone.
  testkit::TestPc again;
  EXPECT_EQ(BorderColor(), -1);
  EXPECT_EQ(HostLine(), "");
}

}  // namespace
}  // namespace pc
