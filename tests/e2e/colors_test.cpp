/*
 * Runs COLORS.EXE in tmux and compares the cells the terminal shows with the PC attributes the
 * program wrote: as palette colours, as exact RGB values and as monochrome styles. Cells are read
 * before any key or click is sent, because that input ends the program and its picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace testkit {
namespace {

const std::string kColors = std::string(KVN_E2E_PROGRAMS) + "/COLORS.EXE";

// The terminal colour a PC colour shows as: the ANSI order differs.
int Ansi(int pc) {
  // The two orders swap the red and blue bits, and the bright bit is carried over: 0xE has low
  // bits 6, which map to 3, and adding 8 gives 11.
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOf[pc & 7] + (pc & 8);
}

SessionSetup ColorsSetup() {
  SessionSetup setup;
  setup.program = kColors;
  std::string dir = std::filesystem::temp_directory_path().string();
  setup.environment = {"DOSDRIVES=C=" + dir, "COLORTERM="};
  setup.workDir = dir;
  return setup;
}

TEST(ColorsInTmux, ShowsSixteenColoursOnSixteenBrightBackgroundsInsideABox) {
  TmuxSession session(ColorsSetup());
  ASSERT_TRUE(session.Started());
  // The cell for attribute FF is the last one drawn in the table, so waiting for it avoids reading
  // a half-drawn table.
  ASSERT_TRUE(session.WaitForText("FF▒")) << session.Text();
  TermScreen screen = session.Screen();
  // Each box glyph takes three bytes in UTF-8, so nine bytes are three cells.
  EXPECT_EQ(screen.Row(1).substr(0, 3 * 3), "╔══");
  EXPECT_EQ(screen.At(1, 68).glyph, "╗");
  EXPECT_EQ(screen.At(19, 1).glyph, "╚");
  EXPECT_EQ(screen.At(10, 68).glyph, "║");
  EXPECT_EQ(screen.At(1, 1).fg, Ansi(0xE));
  EXPECT_EQ(screen.At(1, 1).bg, Ansi(0x1));
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      // Screen positions count from 1 and the program's from 0, hence the 2 and 3: attribute 0x1E
      // is at row 3, column 59.
      const TermCell& cell = screen.At(2 + bg, 3 + fg * 4);
      SCOPED_TRACE("attribute " + std::to_string(bg * 16 + fg));
      EXPECT_EQ(cell.fg, Ansi(fg));
      EXPECT_EQ(cell.bg, Ansi(bg)) << "bright backgrounds, not blinking";
      EXPECT_FALSE(cell.blink);
      EXPECT_EQ(screen.At(2 + bg, 5 + fg * 4).glyph, "▒");
    }
  }
  session.Keys("F5");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitForText("COLORS KEY 3F00")) << session.Text();
}

TEST(ColorsInTmux, UsesTheExactVgaColoursOnATrueColourTerminal) {
  SessionSetup setup = ColorsSetup();
  // Replaces the last entry, so COLORTERM must stay at the end of the list in ColorsSetup.
  setup.environment.back() = "COLORTERM=truecolor";
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("FF▒")) << session.Text();
  TermScreen screen = session.Screen();
  // clang-format off
  const struct { int bg, fg; int rgbFg, rgbBg; } kCases[] = {
    {0x1, 0xE, 0xFFFF55, 0x0000AA}, {0x6, 0x0, 0x000000, 0xAA5500},
    {0x8, 0x7, 0xAAAAAA, 0x555555}, {0xF, 0xC, 0xFF5555, 0xFFFFFF},
  };
  // clang-format on
  for (const auto& c : kCases) {
    const TermCell& cell = screen.At(2 + c.bg, 3 + c.fg * 4);
    // Bit 24 marks an RGB value, which keeps true black, 0x1000000, apart from palette colour 0.
    EXPECT_EQ(cell.fg, 0x1000000 | c.rgbFg) << c.bg << "/" << c.fg;
    EXPECT_EQ(cell.bg, 0x1000000 | c.rgbBg) << c.bg << "/" << c.fg;
  }
  session.Keys("Escape");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(ColorsInTmux, ShowsMonochromeAttributesOnAMonoDisplay) {
  SessionSetup setup = ColorsSetup();
  setup.environment.push_back("DOSDISPLAY=mono");
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("FF▒")) << session.Text();
  TermScreen screen = session.Screen();
  // clang-format off
  const struct { int attr; bool bold, underline, reverse; } kCases[] = {
    {0x07, false, false, false}, {0x0F, true, false, false},
    {0x01, false, true,  false}, {0x70, false, false, true},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // The high four bits pick the row and the low four the column: 0x70 is read at row 9, column
    // 3.
    const TermCell& cell = screen.At(2 + (c.attr >> 4), 3 + (c.attr & 15) * 4);
    EXPECT_EQ(cell.bold, c.bold) << c.attr;
    EXPECT_EQ(cell.underline, c.underline) << c.attr;
    EXPECT_EQ(cell.reverse, c.reverse) << c.attr;
    EXPECT_EQ(cell.fg, -1) << "no colours on a mono display";
  }
  session.Keys("Escape");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(ColorsInTmux, TakesAMouseClickAtTheCellClicked) {
  TmuxSession session(ColorsSetup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("FF▒")) << session.Text();
  session.Click(7, 33);
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitForText("COLORS CLICK 7,33")) << session.Text();
}

}  // namespace
}  // namespace testkit
