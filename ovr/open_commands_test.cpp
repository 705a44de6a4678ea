/*
 * Runs each command against a headless console with its keys scripted, then checks the
 * configuration, the panes and the screen text it leaves behind. A command blocks while it waits
 * for a key, so a test sets its steps with Script before the call; the wait hook then runs one
 * step at each wait. Steps type keys or copy the screen into locals of the test, which are
 * compared once the command has returned. FileMaskFault needs none of this and is tested as a
 * plain function.
 */
#include "ovr/open_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/command_registry.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/key_sets.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"

namespace kvn::ovr {
namespace {

using namespace kit::key;

TEST(FileMaskFault, AcceptsNamesAndMasksAndRefusesPathsAndLongOnes) {
  struct Case {
    const char* mask;
    bool ok;
  };
  // The limits apply separately: ABCDEFGH.TXT is exactly 8 + 1 + 3 = 12 characters and passes,
  // while ABCDEFGHI has only 9 in all and still fails because its name is over 8. A.TEXT fails on
  // its extension of 4.
  const Case cases[] = {{"*.TXT", true},        {"A*.*", true},           {"LETTER.DOC", true}, {"*", true},
                        {"ABCDEFGH.TXT", true}, {"ABCDEFGHI.TXT", false}, {"C:\\*.TXT", false}, {"DOS\\*.*", false},
                        {"A.B.C", false},       {"ABCDEFGHI", false},     {"A.TEXT", false},    {"A B", false},
                        {"A+B", false},         {"ABCDEFGHIJKLM", false}};
  for (const Case& c : cases) EXPECT_EQ(FileMaskFault(c.mask).empty(), c.ok) << c.mask;
}

class OpenCommands : public kvn::testing::PanesTest {
 protected:
  explicit OpenCommands(testkit::PcSetup setup = {.terminalRows = 25}) : PanesTest(std::move(setup)) {}
  // The hook set by Script captures this, so it has to be cleared before the fixture is gone.
  ~OpenCommands() override { pc::headless::SetWaitHook({}); }

  // Each wait takes the next step; the screen is there to read.
  void Script(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    // Starting from the first step again lets a test call Script several times, as the loop over
    // bad masks does.
    next_ = 0;
    pc::headless::SetWaitHook([this] {
      // Once the steps have run out, false tells the console that nothing more will be typed, so a
      // command that waits once too often is not left hanging on a step.
      if (next_ == steps_.size()) return false;
      steps_[next_++]();
      return true;
    });
  }
  void Answer(const std::string& text) {
    // Rubs out up to 20 characters the prompt may already hold, so that the typed text is the
    // whole answer.
    for (int i = 0; i < 20; ++i) pc_.Key(kBackspace);
    pc_.Type(text);
    pc_.Key(kEnter);
  }

  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(OpenCommands, TheFileMaskListsOnlyMatchingFilesAndIsKept) {
  pc_.WriteHostFile('C', "A.TXT", "a");
  pc_.WriteHostFile('C', "B.DOC", "b");
  ShowPanes();
  // Typed in lower case; the mask is kept and shown as *.TXT.
  Script({[&] { Answer("*.txt"); }});
  ChooseFileMask(0);
  EXPECT_EQ(Config().FileMask.Get(), "*.TXT");
  EXPECT_EQ(FilePane()->PathAndMask(), "C:\\*.TXT");
  std::vector<std::string> names;
  // Entries count from 1, and drives and directories share the list with the files, so they are
  // skipped here.
  for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
    if (!FilePane()->Entry(i).IsDrive() && !FilePane()->Entry(i).IsDirectory())
      names.push_back(FilePane()->Entry(i).Name());
  EXPECT_EQ(names, std::vector<std::string>{"A.TXT"});
  // The frame says which files are listed.
  const kit::CellRect f = FilePane()->Frame();
  EXPECT_EQ(pc_.Text(f.y1, f.x1 + 1, 7), " *.TXT ");
}

TEST_F(OpenCommands, ABadFileMaskSaysWhyAndChangesNothing) {
  ShowPanes();
  for (const char* bad : {"C:\\*.TXT", "ABCDEFGHI.TXT"}) {
    std::string message;
    // Two waits are expected: the prompt takes the bad mask, then the message waits for Enter. The
    // message is copied while it is still up.
    Script({[&] { Answer(bad); },
            [&] {
              message = pc_.RowBytes(25);
              pc_.Key(kEnter);
            }});
    ChooseFileMask(0);
    EXPECT_EQ(Config().FileMask.Get(), "*.*") << bad;
    EXPECT_EQ(FilePane()->PathAndMask(), "C:\\*.*") << bad;
    EXPECT_EQ(message.substr(0, 13), " A file mask ") << bad;
    // Read after the command has returned, when the bottom row must have the plain 0x07 again.
    EXPECT_EQ(pc_.Attr(25, 2), 0x07);
  }
}

TEST_F(OpenCommands, TheKeySetSwitchesBothWaysWithItsLabel) {
  ShowPanes();
  // Binds the Alt set first, so that the lookups before and after the switch have something to
  // differ in.
  BindAltKeys();
  kit::CommandTable& table = kit::Commands(kit::TableKind::PickList);
  EXPECT_EQ(table.Lookup(Alt('C')), command::kCopy);
  ToggleKeyMode();
  EXPECT_EQ(Config().KeyMode, 1);
  EXPECT_EQ(Config().KeyModeLabel.Get(),
            "\xDD"
            "KEY"
            "\xDE"
            " ");
  EXPECT_EQ(table.Lookup(Letter('c')), command::kCopy);
  // The old key must be unbound, not merely joined by the new one.
  EXPECT_EQ(table.Lookup(Alt('C')), kit::cmd::kNone);
  // With plain letters bound to commands, typing a letter can no longer search the pane.
  EXPECT_FALSE(FilePane()->SearchOn());
  // The label's bytes DD and DE appear on screen as the left and right half blocks.
  EXPECT_EQ(pc_.Text(1, 1, 5), "▌KEY▐");
  ToggleKeyMode();
  EXPECT_EQ(Config().KeyMode, 0);
  EXPECT_EQ(table.Lookup(Alt('C')), command::kCopy);
  EXPECT_TRUE(FilePane()->SearchOn());
  EXPECT_EQ(pc_.Text(1, 1, 5), "▌ALT▐");
}

// The fixture's terminal has 25 rows, so the switch is refused and both the height and the setting
// stay as they were.
TEST_F(OpenCommands, TheTallScreenNeedsTheRowsOfTheTerminal) {
  std::string message;
  Script({[&] {
    message = pc_.RowBytes(25);
    pc_.Key(kEnter);
  }});
  ToggleScreenHeight();
  EXPECT_EQ(kit::ScreenHeight(), 25);
  EXPECT_EQ(Config().TallScreen, 0);
  EXPECT_NE(message.find("too few rows"), std::string::npos);
}

class TallTerminal : public OpenCommands {
 protected:
  TallTerminal() : OpenCommands({.terminalRows = 50}) {}
};

TEST_F(TallTerminal, TheScreenHeightSwitchesAndIsKept) {
  ToggleScreenHeight();
  EXPECT_GT(kit::ScreenHeight(), 25);
  EXPECT_EQ(Config().TallScreen, 1);
  ToggleScreenHeight();
  EXPECT_EQ(kit::ScreenHeight(), 25);
  EXPECT_EQ(Config().TallScreen, 0);
}

// The three directories are ONE, ONE\TWO and ONE\THREE; the root itself is not counted, though its
// file is. The bytes are 4 + 2 + 3 = 9.
TEST_F(OpenCommands, BranchTotalsCountWhatLiesBelowTheTreesDirectory) {
  pc_.WriteHostFile('C', "top.txt", "1234");
  pc_.WriteHostFile('C', "one/a.txt", "12");
  pc_.WriteHostFile('C', "one/two/b.txt", "123");
  pc_.MakeHostDir('C', "one/three");
  ShowPanes();
  std::string box;
  Script({[&] {
    box = pc_.Screen();
    pc_.Key(kEnter);
  }});
  ShowBranchTotals(2);
  EXPECT_NE(box.find("Directories below               3"), std::string::npos) << box;
  EXPECT_NE(box.find("Files                           3"), std::string::npos) << box;
  EXPECT_NE(box.find("Bytes                           9"), std::string::npos) << box;
}

TEST_F(OpenCommands, CompareMarksFilesMissingOrDifferentInTheOtherDirectory) {
  pc_.WriteHostFile('C', "same.txt", "same");
  pc_.WriteHostFile('C', "size.txt", "long text");
  pc_.WriteHostFile('C', "gone.txt", "x");
  pc_.MakeHostDir('C', "other");
  ShowPanes();
  // Copies made through the PC keep the time; a host copy would not.
  pc_.WriteHostFile('C', "other/size.txt", "short");
  for (const char* name : {"same.txt"}) {
    std::string data = pc_.ReadHostFile('C', name);
    pc_.WriteHostFile('C', std::string("other/") + name, data);
  }
  // Gives the copy the modification time of the original; with equal size but another time,
  // SAME.TXT could count as different.
  std::string hostTime = "touch -r " + pc_.HostPath('C', "same.txt") + " " + pc_.HostPath('C', "other/same.txt");
  ASSERT_EQ(system(hostTime.c_str()), 0);
  FilePane()->Read();
  Script({[&] { Answer("C:\\OTHER"); }});
  CompareDirectories(0);
  std::vector<std::string> marked;
  for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
    if (FilePane()->Marked(i)) marked.push_back(FilePane()->Entry(i).Name());
  // GONE.TXT is missing from the other directory, and SIZE.TXT has 9 bytes here against 5 there.
  EXPECT_EQ(marked, (std::vector<std::string>{"GONE.TXT", "SIZE.TXT"}));
  EXPECT_EQ(pc_.RowBytes(25).substr(0, 47), " 2 files missing or different in C:\\OTHER marke");
}

TEST_F(OpenCommands, CompareWithADirectoryThatDoesNotExistMarksNothing) {
  pc_.WriteHostFile('C', "a.txt", "a");
  ShowPanes();
  std::string message;
  Script({[&] { Answer("C:\\NOWHERE"); },
          [&] {
            message = pc_.RowBytes(25);
            pc_.Key(kEnter);
          }});
  CompareDirectories(0);
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
  EXPECT_EQ(message.substr(0, 27), " C:\\NOWHERE is no directory");
}

TEST_F(OpenCommands, FindFileListsWhatItFindsAndGoesThere) {
  pc_.WriteHostFile('C', "one/two/letter.doc", "x");
  pc_.WriteHostFile('C', "letter.txt", "x");
  pc_.WriteHostFile('C', "one/note.doc", "x");
  ShowPanes();
  std::string list;
  Script({[&] { Answer("*.DOC"); },
          [&] {
            list = pc_.Screen();
            // The list starts on NOTE.DOC in C:\ONE, so one Down reaches LETTER.DOC in the
            // directory below, and both panes must then go to C:\ONE\TWO.
            pc_.Key(kDown);
            pc_.Key(kEnter);
          }});
  FindFile(2);
  EXPECT_NE(list.find(" 2 files *.DOC "), std::string::npos) << list;
  EXPECT_NE(list.find("C:\\ONE\\NOTE.DOC"), std::string::npos);
  EXPECT_NE(list.find("C:\\ONE\\TWO\\LETTER.DOC"), std::string::npos);
  EXPECT_EQ(FilePane()->Directory(), "C:\\ONE\\TWO");
  EXPECT_EQ(FilePane()->CurrentName(), "C:\\ONE\\TWO\\LETTER.DOC");
  EXPECT_EQ(TreePane()->CurrentPath(), "C:\\ONE\\TWO");
}

// Esc while the drive is searched stops the search and says so, rather
// than that the drive has no such file.
TEST_F(OpenCommands, EscStopsTheSearch) {
  // Enough directories that the search is still under way when the Esc is noticed.
  for (int i = 0; i < 200; ++i) pc_.MakeHostDir('C', "d" + std::to_string(i));
  ShowPanes();
  std::vector<std::string> bottom;
  // Sets its own hook because it must stuff keys and still return false, which a step of Script
  // cannot do. The first wait is the prompt and the second the message, hence the two rows
  // expected.
  pc::headless::SetWaitHook([&] {
    bottom.push_back(pc_.RowBytes(25));
    if (bottom.size() > 1) return false;
    // The mask typed ahead; the wait that finds nothing more gives the Esc
    // that then waits behind it while the drive is searched.
    for (char c : std::string("X.DOC")) pc::StuffKey(testkit::KeyFor(c));
    pc::StuffKey(kEnter);
    return false;
  });
  FindFile(2);
  ASSERT_EQ(bottom.size(), 2u) << ::testing::PrintToString(bottom);
  EXPECT_EQ(bottom[1].rfind(" The search was stopped before a file was found", 0), 0u) << bottom[1];
  EXPECT_EQ(FilePane()->PathAndMask(), "C:\\*.*");
}

TEST_F(OpenCommands, FindFileThatFindsNothingSaysSo) {
  ShowPanes();
  std::string message;
  Script({[&] { Answer("NOPE.TXT"); },
          [&] {
            message = pc_.RowBytes(25);
            pc_.Key(kEnter);
          }});
  FindFile(2);
  EXPECT_EQ(message.substr(0, 30), " No file NOPE.TXT on drive C: ");
  // A search without a result leaves the file pane where it was.
  EXPECT_EQ(FilePane()->PathAndMask(), "C:\\*.*");
}

}  // namespace
}  // namespace kvn::ovr
