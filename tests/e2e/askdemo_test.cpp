/*
 * Runs ASKDEMO.EXE in a terminal session, answers its question box by mouse or keyboard, and
 * checks the exit code and parting line. The program asks once and ends, so each answer needs a
 * new session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace testkit {
namespace {

const std::string kAskDemo = std::string(KVN_E2E_PROGRAMS) + "/ASKDEMO.EXE";

SessionSetup AskSetup() {
  SessionSetup setup;
  setup.program = kAskDemo;
  std::string dir = std::filesystem::temp_directory_path().string();
  setup.environment = {"DOSDRIVES=C=" + dir, "DOSMOUSE=1"};
  setup.workDir = dir;
  return setup;
}

TEST(QuestionBoxInTmux, IsAnsweredByClickingItsButtons) {
  struct Case {
    int col;  // on the button row, 19
    const char* said;
  };
  const Case cases[] = {{25, "ASKDEMO YES"}, {44, "ASKDEMO NO"}, {50, "ASKDEMO ESC"}};
  for (const Case& c : cases) {
    TmuxSession session(AskSetup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForText("Y E S")) << session.Text();
    TermScreen screen = session.Screen();
    // The two corners pin the box to rows 16 to 21 and columns 9 to 72; row 15 must still show the
    // 0xB0 fill.
    EXPECT_EQ(screen.At(16, 9).glyph, "╒");
    EXPECT_EQ(screen.At(21, 72).glyph, "╛");
    EXPECT_EQ(screen.At(19, 34).glyph, "▄");
    EXPECT_EQ(screen.At(15, 9).glyph, "░");  // the screen above the box
    // A click on a shadow does nothing; the button beside it answers.
    session.Click(20, 30);
    session.Click(19, c.col);
    // The exit code is 0 whatever the answer, so only the parting line tells the three cases
    // apart.
    EXPECT_EQ(session.WaitForExit(), 0) << c.said;
    EXPECT_TRUE(session.WaitForText(c.said)) << session.Text();
  }
}

TEST(QuestionBoxInTmux, IsAnsweredByItsKeys) {
  TmuxSession session(AskSetup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("Y E S")) << session.Text();
  // Were x taken as yes or Esc, the parting line would not say NO.
  session.Type("x");
  session.Type("n");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitForText("ASKDEMO NO")) << session.Text();
}

}  // namespace
}  // namespace testkit
