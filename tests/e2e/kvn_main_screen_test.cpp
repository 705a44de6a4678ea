// The file manager in a real terminal: started from its own directory so
// that its settings are stored at exit, worked with keys and the mouse, and
// started again.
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

// Drive C with a few directories and the program's own directory on it,
// holding copies of KVN.EXE and KVN.OVR (the store rewrites the copy).
class KvnDrive : public ProgramDrive {
 public:
  KvnDrive() {
    if (!Ready()) return;
    fs::create_directories(root_ / "docs");
    fs::create_directories(root_ / "games" / "chess");
    std::ofstream(root_ / "readme.txt") << "hello\n";
    std::ofstream(root_ / "docs" / "a.txt") << "hi\n";
  }

  void MakeDirs(int count) const {
    for (int i = 0; i < count; ++i) fs::create_directories(root_ / "slow" / ("d" + std::to_string(i)));
  }

  // `programOnDrive` false: drive C: is only "docs", so the program's
  // directory lies on no drive of the machine.
  SessionSetup Setup(bool programOnDrive = true) const {
    return ProgramDrive::Setup(programOnDrive ? fs::path() : root_ / "docs");
  }

 private:
  const fs::path& root_ = Root();
};

bool RowStartsWith(const TermScreen& s, int row, const std::string& text) { return s.Row(row).rfind(text, 0) == 0; }

TEST(FileManagerInTmux, StartMoveSwitchMarkDragQuitAndStartAgainWhereTheFilePaneWasLeft) {
  KvnDrive drive;
  ASSERT_TRUE(drive.Ready());
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForText("Kestravolin V1.00")) << session.Text();
    // Started in its own directory: the tree's bar is on it and the file
    // pane lists it.
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\KVNDIR"); }))
        << session.Text();
    TermScreen first = session.Screen();
    EXPECT_TRUE(RowStartsWith(first, 1, "▌ALT▐ C: ")) << first.Row(1);
    EXPECT_EQ(first.At(4, 2).glyph, "-");  // the active tree pane's close item
    EXPECT_EQ(first.At(4, 32).glyph, "↑");
    EXPECT_EQ(first.At(4, 34).glyph, "┌");  // the file pane, not active
    EXPECT_NE(first.Row(6).find("DOCS"), std::string::npos) << first.Row(6);
    EXPECT_NE(first.Row(7).find("GAMES"), std::string::npos) << first.Row(7);

    EXPECT_NE(session.Text().find("KVN     .EXE"), std::string::npos) << session.Text();

    // Home and Down move the tree's bar; the bottom row names the directory.
    session.Keys("Home");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\ "); })) << session.Text();
    session.Keys("Down");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\DOCS"); }))
        << session.Text();

    // Enter on the root lists it in the file pane, which becomes the active
    // one; Tab goes to the tree and back.
    session.Keys("Up");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\ "); })) << session.Text();
    session.Keys("Enter");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
    session.Keys("Tab");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 2).glyph == "-"; })) << session.Text();
    session.Keys("Tab");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
    EXPECT_EQ(session.Screen().At(4, 2).glyph, "┌");

    // The last entry is the file; Ins marks it and row 2 shows its size.
    session.Keys("End");
    session.Keys("IC");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(2).find("6 bytes √") != std::string::npos; }))
        << session.Text();

    // Drag the file pane by its top side one row up and five columns left.
    session.Bytes("\x1b[<0;50;4M");
    session.Bytes("\x1b[<32;45;3M");
    session.Bytes("\x1b[<0;45;3m");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(3, 29).glyph == "-"; })) << session.Text();

    // Esc goes back to the tree, the next one asks, Y leaves.
    session.Keys("Escape");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 2).glyph == "-"; })) << session.Text();
    LeaveFileManager(session);
  }
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\"); })) << session.Text();
    TermScreen again = session.Screen();
    EXPECT_EQ(again.At(3, 29).glyph, "┌") << session.Text();  // where it was left
    EXPECT_EQ(again.At(21, 74).glyph, "┘");
    LeaveFileManager(session);
  }
}

// Every directory read of this drive waits: the start-up reads for well
// over a second, and the screen must show what it is doing meanwhile.
TEST(FileManagerInTmux, ASlowDriveShowsTheScanningMessageAndTheProgressMarkWhileItIsRead) {
  KvnDrive drive;
  ASSERT_TRUE(drive.Ready());
  drive.MakeDirs(40);
  SessionSetup setup = drive.Setup();
  setup.environment.push_back("DOSREADDELAY=40");
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  bool message = false, mark = false, done = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done && std::chrono::steady_clock::now() < end) {
    TermScreen s = session.Screen();
    if (RowStartsWith(s, 25, " Scanning drive C:\\ ")) {
      message = true;
      const std::string& glyph = s.At(25, 24).glyph;
      mark = mark || glyph == "█" || glyph == "■";
    }
    done = RowStartsWith(s, 25, "C:\\");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(done) << session.Text();
  EXPECT_TRUE(message) << "the scanning message never reached the terminal";
  EXPECT_TRUE(mark) << "the progress mark never reached the terminal";
  LeaveFileManager(session);
}

TEST(FileManagerInTmux, SettingsAreKeptWhenTheProgramsDirectoryIsOnNoDrive) {
  KvnDrive drive;
  ASSERT_TRUE(drive.Ready());
  {
    TmuxSession session(drive.Setup(false));
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\"); })) << session.Text();
    session.Keys("Tab");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
    session.Bytes("\x1b[<0;50;4M");
    session.Bytes("\x1b[<32;45;3M");
    session.Bytes("\x1b[<0;45;3m");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(3, 29).glyph == "-"; })) << session.Text();
    session.Keys("Escape");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 2).glyph == "-"; })) << session.Text();
    LeaveFileManager(session);
  }
  TmuxSession session(drive.Setup(false));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\"); })) << session.Text();
  EXPECT_EQ(session.Screen().At(3, 29).glyph, "┌") << "the pane's place was stored\n" << session.Text();
  LeaveFileManager(session);
}

TEST(FileManagerInTmux, NoToTheQuitQuestionKeepsTheSameScreen) {
  KvnDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return RowStartsWith(s, 25, "C:\\"); })) << session.Text();
  const std::string before = session.Text();
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("n");
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen&) { return session.Text() == before; })) << session.Text();
  LeaveFileManager(session);
}

}  // namespace
}  // namespace testkit
