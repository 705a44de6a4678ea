/*
 * Checks Renderer by replaying its output: a Screen is turned into a ScreenFrame, Render appends
 * bytes to a string, a FakeTerminal takes them in, and its cells are compared with the screen's. A
 * Renderer and its terminal stay paired through a test, because later frames send only differences
 * from what went before; bytes that were rendered but not fed would put the two out of step. Tests
 * on correctness compare cells and pens, while tests on cost compare byte counts, write counts and
 * the terminal's count of scrolls. Random tests use fixed seeds and compare the whole screen after
 * every frame, so stale cells show up as well as wrong new ones.
 */
#include "pc/video/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "pc/video/cp437.h"
#include "pc/video/fake_terminal_testing.h"

namespace pc {
namespace {

using testing::FakeTerminal;

// An 80 by 25 text screen laid out as in PC video memory: two bytes a cell, the character first,
// then the attribute. Cell (1, 2) is number 82, at bytes 164 and 165.
struct Screen {
  std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2, 0);
  void Put(int r, int c, uint8_t ch, uint8_t attr) {
    cells[size_t(r * 80 + c) * 2] = ch;
    cells[size_t(r * 80 + c) * 2 + 1] = attr;
  }
  // The frame points into `cells` and does not own them, so the Screen must outlive it, and later
  // changes to the cells show through a frame already taken. Blink is off, which makes attribute
  // bit 7 a bright background, as Pen16 assumes.
  ScreenFrame Frame() const {
    ScreenFrame f;
    f.cells = cells.data();
    f.blink = false;
    f.cursorVisible = false;
    return f;
  }
};

// The pen the terminal should have for a PC attribute, 16 colours, blink off.
std::string Pen16(uint8_t attr) {
  // Indexed by PC colour, where bit 0 is blue and bit 2 red; terminal codes have those two the
  // other way round. PC blue (1) is therefore 34 and PC red (4) is 31, and the bright half, 8 to
  // 15, uses 90 to 97.
  static const char* kFg[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                "90", "94", "92", "96", "91", "95", "93", "97"};
  static const char* kBg[16] = {"40",  "44",  "42",  "46",  "41",  "45",  "43",  "47",
                                "100", "104", "102", "106", "101", "105", "103", "107"};
  // For 1Eh the low half, 14, gives 93 and the high half, 1, gives 44: "93/44".
  return std::string(kFg[attr & 15]) + "/" + kBg[attr >> 4];
}

// The terminal's cell shows the PC's: the glyph, and the pen (a blank the
// terminal erased in the pen's background has no foreground to show).
::testing::AssertionResult Shows(const FakeTerminal::Cell& cell, uint8_t ch, uint8_t attr) {
  // Compared as drawn, not as codes: characters 00h and 20h both count as a blank.
  std::string glyph = Cp437ToUtf8(std::string(1, char(ch)));
  if (cell.glyph != glyph) return ::testing::AssertionFailure() << "glyph " << cell.glyph << " for " << glyph;
  std::string pen = Pen16(attr);
  // For a wanted pen of "30/44" an erased blank may read "-/44". The background must still match,
  // so a blank erased in the terminal's own colour, "-/-", is refused.
  bool erased = glyph == " " && cell.pen == "-/" + pen.substr(pen.find('/') + 1);
  if (cell.pen != pen && !erased) return ::testing::AssertionFailure() << "pen " << cell.pen << " for " << pen;
  return ::testing::AssertionSuccess();
}

// Each terminal type goes through the same kind of random edits, since the ways of erasing, moving
// the cursor and ending lines that Render may use depend on the capabilities.
TEST(Renderer, KeepsTheTerminalEqualToTheScreenThroughRandomChanges) {
  // clang-format off
  const struct { const char* what; TerminalCaps caps; } kTerminals[] = {
    {"plain",                          {}},
    {"erase, colour erase, line ends", {.backColorErase = true, .eraseChars = true, .newlineReturns = true}},
    {"erase without colour erase",     {.eraseChars = true}},
    {"no carriage return",             {.carriageReturn = false}},
  };
  // clang-format on
  for (const auto& t : kTerminals) {
    Renderer renderer;
    renderer.SetCaps(t.caps);
    FakeTerminal term(25, 80);
    // The fake has to behave as the capabilities claim; otherwise an erase would leave another
    // background than the renderer counts on.
    term.backColorErase = t.caps.backColorErase;
    Screen screen;
    // A fixed seed lets a failing round be run again with the same changes.
    std::mt19937 random(7);
    for (int i = 0; i < 80 * 25; ++i) screen.Put(i / 80, i % 80, uint8_t(random()), uint8_t(random()));
    std::string out;
    renderer.Render(screen.Frame(), out);
    term.Feed(out);
    for (int round = 0; round < 50; ++round) {
      // From 0 to 39 cells; a round may change nothing at all.
      int changes = int(random() % 40);
      for (int k = 0; k < changes; ++k)
        screen.Put(int(random() % 25), int(random() % 80), uint8_t(random()), uint8_t(random()));
      // Runs of blanks, as windows and panes leave them.
      for (int k = int(random() % 3); k > 0; --k) {
        // The run starts in column 0 to 69 and its length is at most 80 - c, so it stays in its
        // row: from column 69 it has 1 to 11 cells.
        int r = int(random() % 25), c = int(random() % 70), n = 1 + int(random() % (80 - c));
        uint8_t attr = uint8_t(random());
        // Mixing the two blank codes gives runs that look uniform but whose cell values differ.
        for (int i = 0; i < n; ++i) screen.Put(r, c + i, random() % 2 ? 0x20 : 0x00, attr);
      }
      // Render appends, so without this the terminal would be fed the earlier frames again.
      out.clear();
      renderer.Render(screen.Frame(), out);
      term.Feed(out);
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
          ASSERT_TRUE(
              Shows(term.At(r, c), screen.cells[size_t(r * 80 + c) * 2], screen.cells[size_t(r * 80 + c) * 2 + 1]))
              << t.what << ", round " << round << " cell " << r << "," << c;
    }
  }
}

// The terminal shows every cell of the screen as the screen has it.
void ExpectShows(const FakeTerminal& term, const Screen& screen, const std::string& what) {
  // Stricter than Shows: the pen must match in full, so it suits only terminals where blanks are
  // written, not erased. A failed ASSERT here leaves this helper alone; the calling test goes on.
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = screen.cells[size_t(r * 80 + c) * 2], attr = screen.cells[size_t(r * 80 + c) * 2 + 1];
      ASSERT_EQ(term.At(r, c).glyph, Cp437ToUtf8(std::string(1, char(ch)))) << what << " cell " << r << "," << c;
      ASSERT_EQ(term.At(r, c).pen, Pen16(attr)) << what << " cell " << r << "," << c;
    }
  }
}

// Rows [top, bottom] of columns [left, right) move by `shift` rows (up when
// positive), the rows they leave get new lines.
void MoveLines(Screen& screen, int top, int bottom, int left, int right, int shift, int seed) {
  // Reading from a copy is needed because the rows are overwritten in order. With a shift of -1,
  // row 4 takes row 3, which has already been replaced by then.
  Screen before = screen;
  for (int r = top; r <= bottom; ++r) {
    // With rows 3 to 19 and a shift of 1, row 3 takes row 4, and row 19 would take row 20, outside
    // the range, so it gets a new line.
    int from = r + shift;
    for (int c = left; c < right; ++c) {
      size_t to = size_t(r * 80 + c) * 2;
      if (from >= top && from <= bottom) {
        size_t at = size_t(from * 80 + c) * 2;
        screen.cells[to] = before.cells[at];
        screen.cells[to + 1] = before.cells[at + 1];
      } else {
        // Lower case keeps new lines apart from the upper case text of Lines, and `seed` varies
        // them between rounds, so a stale row does not pass for a new one.
        screen.cells[to] = uint8_t('a' + (r * 7 + c + seed) % 26);
        screen.cells[to + 1] = 0x1E;
      }
    }
  }
}

// A screen of distinct lines: each row its own text in two colours.
Screen Lines() {
  // Each row starts three letters after the one above: row 0 with A, row 1 with D. Two rows would
  // be equal only 26 apart, so all 25 differ and a moved row can be recognised. The colour change
  // at column 40 makes pens matter too.
  Screen screen;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) screen.Put(r, c, uint8_t('A' + (r * 3 + c) % 26), c < 40 ? 0x1F : 0x30);
  return screen;
}

// A scroll region moves rows over their full width. In the case of columns 1 to 75, the cells in
// column 0 and from 76 on move along and must be written back, which still costs less than
// rewriting the rest; for the pane of 11 columns it does not pay.
TEST(Renderer, MovesLinesWithTheScrollRegionWhereThatSendsLess) {
  // clang-format off
  const struct { const char* what; int top, bottom, left, right, shift; bool scroll; bool regions; } kCases[] = {
    {"whole rows up by one",        3, 19, 0, 80,  1, true,  true},
    {"whole rows down by one",      3, 19, 0, 80, -1, true,  true},
    {"whole rows up by three",      5, 22, 0, 80,  3, true,  true},
    {"the top rows down by two",    0, 10, 0, 80, -2, true,  true},
    {"most of the width",           3, 19, 1, 76,  1, true,  true},
    {"a narrow pane beside others", 3, 19, 1, 12,  1, false, true},
    {"a terminal without regions",  3, 19, 0, 80,  1, false, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Renderer renderer;
    renderer.SetCaps({.scrollRegion = c.regions});
    FakeTerminal term(25, 80);
    Screen screen = Lines();
    std::string out;
    renderer.Render(screen.Frame(), out);
    term.Feed(out);
    Renderer cells;  // the same move in cell writes alone
    std::string plain;
    // Brings this renderer to the same starting state, so that the next frame's bytes can be
    // compared one to one.
    cells.Render(screen.Frame(), plain);
    MoveLines(screen, c.top, c.bottom, c.left, c.right, c.shift, 0);
    out.clear();
    renderer.Render(screen.Frame(), out);
    plain.clear();
    cells.Render(screen.Frame(), plain);
    term.Feed(out);
    ExpectShows(term, screen, c.what);
    // One scroll is expected even for a shift of three rows: the move has to be made in one go,
    // not row by row.
    EXPECT_EQ(term.scrolls, c.scroll ? 1 : 0) << c.what;
    if (c.scroll) {
      // The scroll must at least halve the bytes, not just save a few.
      EXPECT_LT(out.size() * 2, plain.size()) << c.what;
    } else {
      // Where no scroll is made, having regions available must not alter the output at all.
      EXPECT_EQ(out, plain) << c.what;
    }
  }
}

TEST(Renderer, KeepsTheTerminalEqualToTheScreenThroughRandomScrolls) {
  Renderer renderer;
  renderer.SetCaps({.scrollRegion = true});
  FakeTerminal term(25, 80);
  Screen screen = Lines();
  std::mt19937 random(11);
  std::string out;
  renderer.Render(screen.Frame(), out);
  term.Feed(out);
  for (int round = 0; round < 200; ++round) {
    // `top` is 0 to 23, so the divisor is at least 1 and `bottom` lies between top + 1 and 24.
    int top = int(random() % 24), bottom = top + 1 + int(random() % (24 - top));
    // From -2 to 2; a shift of 0 leaves only the scattered changes below.
    int shift = int(random() % 5) - 2;
    int left = int(random() % 10), right = 80 - int(random() % 10);
    if (shift) MoveLines(screen, top, bottom, left, right, shift, round);
    for (int k = int(random() % 6); k > 0; --k)
      screen.Put(int(random() % 25), int(random() % 80), uint8_t(random()), uint8_t(random()));
    out.clear();
    renderer.Render(screen.Frame(), out);
    term.Feed(out);
    ExpectShows(term, screen, "round " + std::to_string(round));
  }
  // Cell writes alone could also keep the terminal equal, so this makes sure that scrolling was
  // really exercised.
  EXPECT_GT(term.scrolls, 50);
}

// The terminal has 20 columns to the right of the screen and 5 rows below it. A scroll moves those
// columns too, and must leave no cells or colours of the screen there.
TEST(Renderer, LeavesTheTerminalBesideTheScreenBlankWhenItScrolls) {
  Renderer renderer;
  renderer.SetCaps({.rows = 30, .cols = 100, .scrollRegion = true});
  FakeTerminal term(30, 100);
  Screen screen = Lines();
  std::string out;
  renderer.Render(screen.Frame(), out);
  term.Feed(out);
  MoveLines(screen, 2, 20, 0, 80, 1, 0);
  out.clear();
  renderer.Render(screen.Frame(), out);
  term.Feed(out);
  // Without a scroll the checks that follow would prove nothing.
  ASSERT_EQ(term.scrolls, 1);
  ExpectShows(term, screen, "after the scroll");
  for (int r = 0; r < 30; ++r) EXPECT_EQ(term.At(r, 90).pen, "-/-") << "row " << r;
}

TEST(Renderer, SendsOnlyTheChangedRowAndNothingWhenNothingChanged) {
  Renderer renderer;
  FakeTerminal term(25, 80);
  Screen screen;
  // A shade character, not a blank, so that every cell of the first frame has to be written.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) screen.Put(r, c, 0xB0, 0x17);
  std::string full;
  renderer.Render(screen.Frame(), full);
  term.Feed(full);
  // Clears the counts left by the first frame, so that they tell what the one-row update writes.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) term.At(r, c).writes = 0;
  std::string none;
  renderer.Render(screen.Frame(), none);
  EXPECT_EQ(none, "");
  // Every cell of row 12 changes both character and attribute, so none can be skipped.
  for (int c = 0; c < 80; ++c) screen.Put(12, c, uint8_t('A' + c % 26), 0x1E);
  std::string row;
  renderer.Render(screen.Frame(), row);
  term.Feed(row);
  // The shade takes three bytes in UTF-8, so the full frame is at least 6000 bytes and a twentieth
  // of it 300, ample for 80 letters with a cursor move and a pen.
  EXPECT_LT(row.size(), full.size() / 20);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) EXPECT_EQ(term.At(r, c).writes, r == 12 ? 1 : 0) << "cell " << r << "," << c;
}

// Attribute C0h shows the double use of bit 7: without blink the background is 12, bright red,
// 101; with blink it is 4, plain red, 41, and the bit sets blinking. With eight colours, 9Eh keeps
// only the low three bits of each half, 33 and 44, and bold stands in for the bright foreground.
TEST(Renderer, DrawsAttributesByDisplayAndTerminal) {
  // clang-format off
  const struct { uint8_t attr; bool blink, mono; int colors; bool trueColor; const char* pen; } kCases[] = {
    {0x1E, false, false, 16, false, "93/44"},
    {0xC0, false, false, 16, false, "30/101"},            // bright background
    {0xC0, true,  false, 16, false, "30/41 blink"},       // or blinking
    {0x9E, false, false,  8, false, "33/44 bold"},        // eight colours: bright by bold
    {0x1E, false, false, 16, true,  "255,255,85/0,0,170"},
    {0x07, false, true,  16, false, "-/-"},
    {0x0F, false, true,  16, false, "-/- bold"},
    {0x70, false, true,  16, false, "-/- reverse"},
    {0x01, false, true,  16, false, "-/- underline"},
    {0x87, true,  true,  16, false, "-/- blink"},
    {0x1E, false, false,  0, false, "-/- bold"},          // no colours: as a mono display
  };
  // clang-format on
  for (const auto& c : kCases) {
    Renderer renderer;
    renderer.SetCaps({.colors = c.colors, .trueColor = c.trueColor});
    Screen screen;
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) screen.Put(r, col, 'x', 0x07);
    // One cell among others in 07h, so its pen has to be set in the middle of a row.
    screen.Put(3, 4, 'Z', c.attr);
    ScreenFrame frame = screen.Frame();
    frame.blink = c.blink;
    frame.mono = c.mono;
    std::string out;
    renderer.Render(frame, out);
    FakeTerminal term(25, 80);
    term.Feed(out);
    EXPECT_EQ(term.At(3, 4).pen, c.pen) << "attribute " << int(c.attr) << " colours " << c.colors;
    EXPECT_EQ(term.At(3, 4).glyph, "Z");
  }
}

TEST(Renderer, PlacesTheCellAfterAControlCodePictureAnew) {
  Renderer renderer;
  FakeTerminal term(25, 80);
  // These are the pictures of 01h and 0Dh, which some terminals draw two columns wide. After one
  // of them the cursor's column can't be relied on, so the next cell needs a cursor move of its
  // own.
  term.wide = {"☺", "♪"};
  Screen screen;
  for (int c = 0; c < 80; ++c) screen.Put(0, c, 'x', 0x07);
  screen.Put(0, 3, 0x01, 0x07);
  screen.Put(0, 4, 'A', 0x07);
  std::string out;
  renderer.Render(screen.Frame(), out);
  term.Feed(out);
  EXPECT_EQ(term.At(0, 4).glyph, "A");
  // The end of the row shows whether anything after the picture slid sideways.
  EXPECT_EQ(term.At(0, 79).glyph, "x");
  screen.Put(0, 6, 'B', 0x07);  // a gap with the picture in it is not written again
  screen.Put(0, 2, 'C', 0x07);
  // Puts the second picture straight before a changed cell, so B in column 6 must be placed anew
  // as well.
  screen.Put(0, 5, 0x0D, 0x07);
  out.clear();
  renderer.Render(screen.Frame(), out);
  term.Feed(out);
  EXPECT_EQ(term.At(0, 2).glyph, "C");
  EXPECT_EQ(term.At(0, 4).glyph, "A");
  EXPECT_EQ(term.At(0, 6).glyph, "B");
}

// Monochrome pens use the terminal's own colours, so equal foreground and background can't hide
// the character; a blank has to be sent in its place.
TEST(Renderer, ShowsMonochromeBlackOnBlackAsBlank) {
  Renderer renderer;
  Screen screen;
  screen.Put(0, 0, 'S', 0x00);
  ScreenFrame frame = screen.Frame();
  frame.mono = true;
  std::string out;
  renderer.Render(frame, out);
  FakeTerminal term(25, 80);
  term.Feed(out);
  EXPECT_EQ(term.At(0, 0).glyph, " ");
}

TEST(Renderer, DrawsThePointerOverTheCellsAndPutsThemBackWhenItMoves) {
  Renderer renderer;
  FakeTerminal term(25, 80);
  Screen screen;
  screen.Put(5, 10, 'a', 0x07);
  screen.Put(5, 11, 'b', 0x07);
  ScreenFrame frame = screen.Frame();
  frame.pointerShown = true;
  frame.pointerRow = 5;
  frame.pointerCol = 10;
  // The low byte is the character and the high byte the attribute, as in the renderer's own cells.
  frame.pointerCell = 0x4F1E;  // character 1Eh in 4Fh
  std::string out;
  renderer.Render(frame, out);
  term.Feed(out);
  EXPECT_EQ(term.At(5, 10).glyph, "▲");
  EXPECT_EQ(term.At(5, 10).pen, Pen16(0x4F));
  // The pointer is laid over what is sent, never stored in the screen's memory.
  EXPECT_EQ(screen.cells[size_t(5 * 80 + 10) * 2], 'a');
  // Only the pointer moves; the cell it leaves must be sent again although the screen did not
  // change there.
  frame.pointerCol = 11;
  out.clear();
  renderer.Render(frame, out);
  term.Feed(out);
  EXPECT_EQ(term.At(5, 10).glyph, "a");
  EXPECT_EQ(term.At(5, 11).glyph, "▲");
}

TEST(Renderer, ShowsTheCursorWithItsShapeAndHidesIt) {
  Renderer renderer;
  FakeTerminal term(25, 80);
  Screen screen;
  ScreenFrame frame = screen.Frame();
  frame.cursorVisible = true;
  frame.cursorRow = 7;
  frame.cursorCol = 20;
  std::string out;
  renderer.Render(frame, out);
  term.Feed(out);
  EXPECT_TRUE(term.cursorVisible);
  EXPECT_EQ(term.row, 7);
  EXPECT_EQ(term.col, 20);
  // The parameter of DECSCUSR with the space that belongs to the sequence: 3 is a blinking
  // underline, 1 a blinking block.
  EXPECT_EQ(term.cursorShape, "3 ");  // underline
  // The position stays the same, so the shape alone has to be enough to cause output.
  frame.cursorBlock = true;
  out.clear();
  renderer.Render(frame, out);
  term.Feed(out);
  EXPECT_EQ(term.cursorShape, "1 ");
  frame.cursorVisible = false;
  out.clear();
  renderer.Render(frame, out);
  term.Feed(out);
  EXPECT_FALSE(term.cursorVisible);
}

TEST(Renderer, ShowsANoticeOnATooSmallTerminalAndRepaintsWhenEnlarged) {
  Renderer renderer;
  // One row short of the 25 needed, with just enough columns.
  renderer.SetCaps({.rows = 24, .cols = 80});
  Screen screen;
  // A mark in the last cell shows that the repaint reaches the bottom right corner.
  screen.Put(24, 79, 'E', 0x1F);
  std::string out;
  renderer.Render(screen.Frame(), out);
  FakeTerminal small(24, 80);
  small.Feed(out);
  EXPECT_EQ(small.At(0, 0).glyph, "P");
  out.clear();
  renderer.Render(screen.Frame(), out);
  EXPECT_EQ(out, "") << "the notice is not sent again";
  // No Invalidate follows: new capabilities alone must bring a full repaint, which the blank
  // terminal below depends on.
  renderer.SetCaps({.rows = 30, .cols = 100});
  renderer.Render(screen.Frame(), out);
  FakeTerminal large(30, 100);
  large.Feed(out);
  EXPECT_EQ(large.At(24, 79).glyph, "E");
  EXPECT_EQ(large.At(0, 0).glyph, " ");
}

// The background part of a pen as FakeTerminal writes it.
std::string Bg(const FakeTerminal::Cell& cell) {
  // Drops the foreground and any flags: "30/41 blink" gives "41", and "-/-" gives "-".
  std::string bg = cell.pen.substr(cell.pen.find('/') + 1);
  return bg.substr(0, bg.find(' '));
}

// With 25 rows and 80 columns nothing lies outside the screen, so a border colour and host line
// that keep changing must not add a byte.
TEST(Renderer, ATerminalOfTheScreensSizeGetsTheSameBytesWithABorderAndAHostLine) {
  Renderer plain, bordered;
  Screen screen = Lines();
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 30; ++k)
      screen.Put(int(random() % 25), int(random() % 80), uint8_t(random()), uint8_t(random()));
    ScreenFrame frame = screen.Frame();
    std::string a, b;
    plain.Render(frame, a);
    frame.border = 1 + round % 3;
    frame.hostLine = round % 2 ? "/home/u/one" : "/home/u/two";
    bordered.Render(frame, b);
    ASSERT_EQ(a, b) << "round " << round;
  }
}

// The screen fills rows 0 to 24 and columns 0 to 79, the host line has row 25, and the border
// takes the rest: columns 80 to 99 beside the screen and rows 26 to 39 below.
TEST(Renderer, PaintsTheTerminalAroundTheScreenInTheBorderColourAndTheHostLineBelowIt) {
  for (bool bce : {true, false}) {
    const char* what = bce ? "erasing in the colour" : "writing blanks";
    Renderer renderer;
    renderer.SetCaps({.rows = 40, .cols = 100, .backColorErase = bce});
    Renderer small;  // the same screen on a terminal of its own size
    FakeTerminal term(40, 100);
    term.backColorErase = bce;
    Screen screen = Lines();
    ScreenFrame frame = screen.Frame();
    frame.border = 1;
    frame.hostLine = "/home/u/My Long Name.txt";
    std::string out, alone;
    renderer.Render(frame, out);
    // These bytes are not looked at; the call gives `small` the same sent cells as `renderer` for
    // the comparison further down.
    small.Render(frame, alone);
    term.Feed(out);
    ExpectShows(term, screen, what);
    // Looks at backgrounds only, since erased and written blanks may differ in foreground. Row 25
    // is left out because the host line has its own colours.
    auto expectOutside = [&](const std::string& bg, const std::string& step) {
      for (int r = 0; r < 40; ++r)
        for (int c = r < 25 ? 80 : 0; c < 100; ++c)
          if (r != 25) {
            ASSERT_EQ(Bg(term.At(r, c)), bg) << what << ", " << step << ", cell " << r << "," << c;
          }
    };
    // The text is padded to 100 columns, so remains of a longer earlier line are caught, and the
    // whole row must be in the terminal's default colours.
    auto expectHostLine = [&](const std::string& text, const std::string& step) {
      EXPECT_EQ(term.Row(25), text + std::string(100 - text.size(), ' ')) << what << ", " << step;
      for (int c = 0; c < 100; ++c) ASSERT_EQ(term.At(25, c).pen, "-/-") << what << ", " << step;
    };
    expectOutside("44", "first frame");
    expectHostLine("/home/u/My Long Name.txt", "first frame");

    // Cells of the screen that change cost what they cost without the border.
    for (int c = 10; c < 30; ++c) screen.Put(12, c, 'x', 0x4F);
    // A new frame starts without these settings, so border and host line are given again;
    // otherwise they would count as changed.
    frame = screen.Frame();
    frame.border = 1;
    frame.hostLine = "/home/u/My Long Name.txt";
    out.clear();
    alone.clear();
    renderer.Render(frame, out);
    small.Render(frame, alone);
    EXPECT_EQ(out, alone) << what;
    term.Feed(out);

    // A new host line rewrites that row alone.
    frame.hostLine = "/home/u/b.txt";
    out.clear();
    renderer.Render(frame, out);
    term.Feed(out);
    // The path takes 13 bytes, leaving at most 16 for moving, setting the pen and clearing the old
    // tail; blanks written to the row's end would not fit.
    EXPECT_LT(out.size(), 30u) << what;
    expectHostLine("/home/u/b.txt", "a new host line");
    expectOutside("44", "a new host line");

    // A new border colour repaints everything outside but the host line.
    frame.border = 4;
    out.clear();
    renderer.Render(frame, out);
    term.Feed(out);
    expectOutside("41", "a new border");
    expectHostLine("/home/u/b.txt", "a new border");
    ExpectShows(term, screen, what);

    // No host line: its row is border too; no border: the terminal's own colour.
    frame.hostLine = {};
    out.clear();
    renderer.Render(frame, out);
    term.Feed(out);
    for (int c = 0; c < 100; ++c) ASSERT_EQ(Bg(term.At(25, c)), "41") << what;
    frame.border = -1;
    out.clear();
    renderer.Render(frame, out);
    term.Feed(out);
    expectOutside("-", "no border");
    ExpectShows(term, screen, what);
  }
}

// Rows a scroll brings in are blank beside the screen as well. Without colour erase they come in
// the terminal's own colour, so the border there has to be painted again after the scroll.
TEST(Renderer, KeepsTheBorderBesideTheScreenThroughScrolls) {
  for (bool bce : {true, false}) {
    Renderer renderer;
    renderer.SetCaps({.rows = 30, .cols = 100, .scrollRegion = true, .backColorErase = bce});
    FakeTerminal term(30, 100);
    term.backColorErase = bce;
    Screen screen = Lines();
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
      // `top` is 0 to 19 and `bottom` at most 24, with at least three rows in the range.
      int top = int(random() % 20), bottom = top + 2 + int(random() % (23 - top));
      MoveLines(screen, top, bottom, 0, 80, round % 2 ? 1 : -1, round);
      ScreenFrame frame = screen.Frame();
      frame.border = 2;
      std::string out;
      renderer.Render(frame, out);
      term.Feed(out);
      ExpectShows(term, screen, "round " + std::to_string(round));
      for (int r = 0; r < 30; ++r)
        for (int c = r < 25 ? 80 : 0; c < 100; ++c)
          ASSERT_EQ(Bg(term.At(r, c)), "42")
              << (bce ? "bce" : "no bce") << " round " << round << " cell " << r << "," << c;
    }
    EXPECT_GT(term.scrolls, 10);
  }
}

TEST(Renderer, DrawsEachCellInTheTerminalsCharacterSetAndLeavesItsLineSetAfterEachFrame) {
  const AlternateCharset xterm{
      .pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", .enter = "\x1b(0", .exit = "\x1b(B"};
  // Here shift-out and shift-in switch sets, which draws lines only once the enable sequence has
  // put the line set in G1.
  const AlternateCharset linux{.pairs = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~",
                               .enter = "\x0e",
                               .exit = "\x0f",
                               .enable = "\x1b)0"};
  // clang-format off
  const struct { const char* codeset; const AlternateCharset* alternate; } kSets[] = {
    {"ANSI_X3.4-1968", &xterm}, {"ANSI_X3.4-1968", &linux}, {"ANSI_X3.4-1968", nullptr}, {"ISO-8859-1", &xterm},
  };
  // clang-format on
  for (const auto& set : kSets) {
    const TerminalCharset charset(set.codeset, set.alternate ? *set.alternate : AlternateCharset{});
    Renderer renderer;
    renderer.SetCharset(charset);
    FakeTerminal term(25, 80);
    // The codesets here use one byte a character, so the fake must not read the output as UTF-8.
    term.utf8 = false;
    Screen screen;
    std::mt19937 random(9);
    for (int round = 0; round < 30; ++round) {
      // The first round scatters 2000 writes over the screen; some cells are hit twice and others
      // stay zero. Later rounds change up to 60, so switching sets is also tried across gaps.
      for (int k = 0; k < (round ? 60 : 2000); ++k)
        screen.Put(int(random() % 25), int(random() % 80), uint8_t(random()), uint8_t(0x10 + random() % 0x60));
      std::string out;
      renderer.Render(screen.Frame(), out);
      term.Feed(out);
      // Text that others send after a frame would come out as line pictures if the alternate set
      // were left on.
      ASSERT_FALSE(term.InLineDrawing()) << set.codeset << " round " << round;
      for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
          const auto& glyph = charset.Of(screen.cells[size_t(r * 80 + c) * 2]);
          // For an alternate glyph the byte sent is a code in the line set, so the expectation is
          // what the terminal draws for it.
          std::string expected = glyph.alternate ? FakeTerminal::LineDrawing(glyph.bytes[0]) : glyph.bytes;
          ASSERT_EQ(term.At(r, c).glyph, expected) << set.codeset << " round " << round << " cell " << r << "," << c;
          ASSERT_EQ(term.At(r, c).pen, Pen16(screen.cells[size_t(r * 80 + c) * 2 + 1]));
        }
      }
    }
  }
}

// Erased cells take the pen's background only with colour erase. In monochrome this pen has the
// default background, so erasing is right even without it.
TEST(Renderer, ErasesRunsOfBlanksWhereTheTerminalErasesInThePensColour) {
  // clang-format off
  const struct { const char* what; TerminalCaps caps; bool mono; bool erased; } kCases[] = {
    {"colour erase",                {.backColorErase = true, .eraseChars = true}, false, true},
    {"no colour erase",             {.eraseChars = true},                         false, false},
    {"no colour erase, mono",       {.eraseChars = true},                         true,  true},
    {"no erase",                    {.backColorErase = true},                     false, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Renderer renderer;
    renderer.SetCaps(c.caps);
    FakeTerminal term(25, 80);
    term.backColorErase = c.caps.backColorErase;
    Screen screen = Lines();
    ScreenFrame frame = screen.Frame();
    frame.mono = c.mono;
    std::string out;
    renderer.Render(frame, out);
    term.Feed(out);
    // Columns 5 to 64 make 60 blanks, in alternating codes that must still be taken as one run,
    // giving a single erase of 60.
    for (int col = 5; col < 65; ++col) screen.Put(10, col, col % 2 ? 0x20 : 0x00, 0x17);
    frame = screen.Frame();
    frame.mono = c.mono;
    out.clear();
    renderer.Render(frame, out);
    term.Feed(out);
    EXPECT_EQ(out.find("\x1b[60X") != std::string::npos, c.erased) << c.what << ": " << out;
    if (c.erased) {
      EXPECT_LE(out.size(), 20u) << c.what << ": the run costs less than a third of its blanks";
    }
    for (int col = 0; col < 80; ++col) {
      // Row 10 of Lines starts 30 letters on, so column 0 holds the letter 30 % 26 = 4 after A,
      // which is E. The cells on both sides of the run must keep their text.
      EXPECT_EQ(term.At(10, col).glyph,
                col >= 5 && col < 65 ? " " : Cp437ToUtf8(std::string(1, char('A' + (30 + col) % 26))))
          << c.what << " column " << col;
      if (!c.mono && col >= 5 && col < 65) {
        EXPECT_EQ(Bg(term.At(10, col)), "44") << c.what << " column " << col;
      }
    }
  }
}

}  // namespace
}  // namespace pc
