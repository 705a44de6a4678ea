// The pull-down menu, the help and the configuration dialog of the file
// manager in a real terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

// Drive C with a directory, a file and the program's own directory, so
// that the settings are stored into the copy of KVN.EXE there.
class MenuDrive : public ProgramDrive {
 public:
  // The constructor cannot fail a test, so it leaves the drive as it is when the base class is not
  // ready; each test asserts drive.Ready() before it starts a session.
  MenuDrive() {
    if (!Ready()) return;
    fs::create_directories(Root() / "docs");
    // The editor test enters this file as C:\README.TXT.
    std::ofstream(Root() / "readme.txt") << "hello\n";
  }
};

// Rows count from 1, and each is searched by itself: a text that runs over a row's end is not
// found. Case matters.
bool Shows(const TermScreen& s, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (s.Row(row).find(text) != std::string::npos) return true;
  return false;
}

// rfind with position 0 matches only at the start of the row, so this waits until the bottom row
// begins with the path, not until a path appears somewhere in it.
bool Ready(TmuxSession& session) {
  return WaitFor(session, [](const TermScreen& s) { return s.Row(25).rfind("C:\\", 0) == 0; });
}

TEST(MenuInTmux, F10ThroughTheTreeTitleToARescanShowsANewDirectory) {
  MenuDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(Ready(session)) << session.Text();
  // Made only once the main screen stands, so that LATER can come from the rescan and not from the
  // scan at the start.
  fs::create_directories(drive.Root() / "later");
  session.Keys("F10");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(1).rfind(" Files  Directory  Tree", 0) == 0; }))
      << session.Text();
  EXPECT_TRUE(Shows(session.Screen(), "F1 Help F2 Edit")) << session.Text();
  // Two steps along the bar: Files to Directory, Directory to Tree.
  session.Keys("Right");
  session.Keys("Right");
  ASSERT_TRUE(session.WaitForText("Rescan the drive")) << session.Text();
  session.Type("r");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return Shows(s, "LATER"); })) << session.Text();
  EXPECT_FALSE(Shows(session.Screen(), "Rescan the drive")) << session.Text();
  LeaveFileManager(session);
}

TEST(HelpInTmux, F1OpensTheIndexATopicAndEscGoesBackAndCloses) {
  MenuDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(Ready(session)) << session.Text();
  session.Keys("F1");
  ASSERT_TRUE(session.WaitForText("Kestravolin Help Index")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("Kestravolin shows the directory tree")) << session.Text();
  session.Keys("Escape");
  // Both halves are needed: the topic's text is also gone when the whole help has closed, and the
  // index entry shows that only one level was left.
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) {
    return Shows(s, "Keys of the main screen") && !Shows(s, "Kestravolin shows the directory tree");
  })) << session.Text();
  session.Keys("Escape");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Help Index"); })) << session.Text();
  LeaveFileManager(session);
}

// The help window dragged by its top side opens there again, also after
// the store at exit and a new start.
TEST(HelpInTmux, TheWindowMovedByTheMouseIsWhereItWasLeftAfterARestart) {
  MenuDrive drive;
  ASSERT_TRUE(drive.Ready());
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(Ready(session)) << session.Text();
    session.Keys("F1");
    // The window's top left corner, at row 5, column 5; the drag below is reckoned from it.
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(5, 5).glyph == "╔"; })) << session.Text();
    // Mouse reports in SGR form carry button, column and row, in that order: press at column 30,
    // row 5, on the top side; 32 marks motion with the button held; the final small m is the
    // release. From 30,5 to 33,7 is 3 columns right and 2 rows down, so the corner goes from At(5,
    // 5) to At(7, 8).
    session.Bytes("\x1b[<0;30;5M");
    session.Bytes("\x1b[<32;33;7M");
    session.Bytes("\x1b[<0;33;7m");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(7, 8).glyph == "╔"; })) << session.Text();
    session.Keys("Escape");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Help Index"); })) << session.Text();
    LeaveFileManager(session);
  }
  {
    // The same drive as before, so this start reads the settings the first one left at its exit.
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(Ready(session)) << session.Text();
    session.Keys("F1");
    ASSERT_TRUE(session.WaitForText("Kestravolin Help Index")) << session.Text();
    EXPECT_EQ(session.Screen().At(7, 8).glyph, "╔") << session.Text();
    session.Keys("Escape");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Help Index"); })) << session.Text();
    LeaveFileManager(session);
  }
}

TEST(ConfigInTmux, CtrlZStoresTheEditorAndTheNextStartHasIt) {
  MenuDrive drive;
  ASSERT_TRUE(drive.Ready());
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(Ready(session)) << session.Text();
    session.Keys("C-z");
    ASSERT_TRUE(session.WaitForText(" Editor:")) << session.Text();
    // Ctrl+Y empties the field first, so the path does not join a value already there.
    session.Keys("C-y");
    session.Type("C:\\README.TXT");
    session.Keys("Enter");
    for (const char* prompt : {" UNZIP PROGRAM:", " ZIP PROGRAM:", " LHARC PROGRAM:"}) {
      ASSERT_TRUE(session.WaitForText(prompt)) << session.Text();
      // Blanked: no archiver of that kind, which is always accepted.
      session.Keys("C-y");
      session.Keys("Enter");
    }
    AnswerConfigQuestions(session, "nynn");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Application Menu?"); })) << session.Text();
    LeaveFileManager(session);
  }
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(Ready(session)) << session.Text();
    session.Keys("C-z");
    // The stored path already stands in the field, before anything is typed.
    ASSERT_TRUE(session.WaitForText(" Editor: C:\\README.TXT")) << session.Text();
    session.Keys("Enter");
    // One Enter for each of the three archiver prompts, leaving their fields as they are.
    for (int i = 0; i < 3; ++i) session.Keys("Enter");
    for (const char* answer : {"n", "y", "n", "n"}) {
      // No screen text is awaited between these answers, so the pause gives each question time to
      // come up before its letter.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      session.Type(answer);
    }
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Application Menu?"); })) << session.Text();
    LeaveFileManager(session);
  }
}

// A prompt answered by a paste: Ctrl+Y, the path and Enter reach the
// terminal as one write, longer than the keyboard buffer, and all of it
// arrives (the Enter too, which moves on to the next prompt).
TEST(ConfigInTmux, APastedEditorPathArrivesWholeWithItsEnter) {
  MenuDrive drive;
  ASSERT_TRUE(drive.Ready());
  fs::create_directories(drive.Root() / "docs" / "longer");
  std::ofstream(drive.Root() / "docs" / "longer" / "readme.txt") << "hello\n";
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(Ready(session)) << session.Text();
    session.Keys("C-z");
    ASSERT_TRUE(session.WaitForText(" Editor:")) << session.Text();
    // Ctrl+Y stands in a literal of its own because a hex escape takes in every hex digit after
    // it: written together, the c of the path would become part of the escape. The write is 27
    // bytes: Ctrl+Y, 25 of path and Enter.
    session.Bytes(
        "\x19"
        "c:\\docs\\longer\\readme.txt\r");
    for (const char* prompt : {" UNZIP PROGRAM:", " ZIP PROGRAM:", " LHARC PROGRAM:"}) {
      ASSERT_TRUE(session.WaitForText(prompt)) << session.Text();
      session.Bytes("\x19\r");
    }
    AnswerConfigQuestions(session, "nynn");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return !Shows(s, "Application Menu?"); })) << session.Text();
    LeaveFileManager(session);
  }
  TmuxSession session(drive.Setup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(Ready(session)) << session.Text();
  session.Keys("C-z");
  // Pasted in small letters, the path comes back in capitals after the restart.
  EXPECT_TRUE(session.WaitForText(" Editor: C:\\DOCS\\LONGER\\README.TXT")) << session.Text();
}

}  // namespace
}  // namespace testkit
