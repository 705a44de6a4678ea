#include "settings/panes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "core/command_registry.h"
#include "kit/keys.h"
#include "kit/strings.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/dos/files.h"
#include "settings/info_panel.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

using testing::PanesTest;

// The tree pane's inside starts at column 3, row 5 (TreeWindow 2, 4, 33, 22);
// the file pane's at column 35 (FileWindow 34, 4, 79, 22).
constexpr int kTreeCol = 3, kFileCol = 35, kFirstRow = 5;

TEST_F(PanesTest, TreeShowsTheSortedExampleWithBranchLinesAndTotals) {
  for (const char* dir : {"zeta", "alpha", "mid"}) {
    for (const char* sub : {"c", "b", "a"}) pc_.MakeHostDir('C', std::string(dir) + "/" + sub);
  }
  pc_.WriteHostFile('C', "alpha/one.txt", std::string(100, 'x'));
  pc_.WriteHostFile('C', "alpha/two.txt", std::string(2000, 'x'));
  pc_.WriteHostFile('C', "top.txt", std::string(7, 'x'));
  ShowPanes();
  // The widest branch line is "├─┬─ALPHA" (9), so every total starts at
  // column 11 of the line, right-aligned in 8 columns.
  const char* expected[] = {
      "┬─C:\\            7", "├─┬─ALPHA     2100", "│ ├───A          0", "│ ├───B          0", "│ └───C          0",
      "├─┬─MID          0",  "│ ├───A          0", "│ ├───B          0", "│ └───C          0", "└─┬─ZETA         0",
      "  ├───A          0",  "  ├───B          0", "  └───C          0",
  };
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(pc_.Text(kFirstRow + i, kTreeCol, 18), expected[i]) << "line " << i + 1;
  }
  EXPECT_EQ(pc_.Text(kFirstRow + 13, kTreeCol, 18), std::string(18, ' '));
  // DOS's current directory is the root: it is under the bar.
  EXPECT_EQ(TreePane()->CurrentPath(), "C:\\");
}

TEST_F(PanesTest, TreeShowsFullPathsAfterTheToggleAndBranchesAgainAfterTheSecond) {
  pc_.MakeHostDir('C', "dos/util");
  ShowPanes();
  ToggleListStyle(kTreePaneArg);
  EXPECT_EQ(Config().TreeLines, 0);
  EXPECT_EQ(pc_.Text(kFirstRow + 2, kTreeCol, 11), "C:\\DOS\\UTIL");
  ToggleListStyle(kTreePaneArg);
  EXPECT_EQ(Config().TreeLines, 1);
  EXPECT_EQ(pc_.Text(kFirstRow + 2, kTreeCol, 10), "  └───UTIL");
}

// The totals stand one blank after the widest line of the format in use,
// whichever format the drive was read in.
TEST_F(PanesTest, TreeTotalsFollowTheLineFormatInUse) {
  pc_.MakeHostDir('C', "games/chess");
  pc_.WriteHostFile('C', "top.txt", std::string(7, 'x'));
  ShowPanes();
  struct Case {
    bool readFull, showFull;
    const char* rootLine;
  };
  // Branch lines: CHESS at level 2 is 11 wide; full paths: C:\GAMES\CHESS is 14.
  const char* branch =
      "┬─C:\\"
      "       "
      "       7"
      "   ";
  const char* full =
      "C:\\"
      "            "
      "       7";
  const Case cases[] = {{false, false, branch}, {false, true, full}, {true, true, full}, {true, false, branch}};
  for (const Case& c : cases) {
    TreePaneList& tree = *TreePane();
    tree.UseBranchLines(!c.readFull);
    tree.Tree().RequestRead();
    tree.ReadIfDue();
    tree.UseBranchLines(!c.showFull);
    tree.Redraw();
    EXPECT_EQ(pc_.Text(kFirstRow, kTreeCol, 23), c.rootLine) << c.readFull << c.showFull;
  }
}

// More directories than the tree holds: its frame says how many it shows,
// and the bottom row beside the tree's directory names the key of the
// capacity dialog when the key sets give it one.
TEST_F(PanesTest, AFullTreeSaysSoOnItsFrameAndTheBottomRow) {
  for (const char* d : {"a", "b", "c", "d"}) pc_.MakeHostDir('C', d);
  struct Case {
    int32_t bytes;
    uint16_t key;
    const char* header;
    const char* hint;
  };
  // clang-format off
  const Case cases[] = {
    {4750,   0,                    nullptr,                      nullptr},
    {4 * 19, kit::key::Alt('Y'),   nullptr,                      nullptr},   // exactly full: the four below the root
    {2 * 19, 0,                    " Only 2 directories shown ", " Tree full "},
    {2 * 19, kit::key::Alt('Y'),   " Only 2 directories shown ", " Tree full: Alt+Y sets the capacity "},
    {3 * 19, kit::key::Ctrl('D'),  " Only 3 directories shown ", " Tree full: Ctrl+D sets the capacity "},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Config().TreeBufferBytes = c.bytes;
    kit::CommandTable& table = kit::Commands(kit::TableKind::PickList);
    if (c.key) table.Bind(c.key, command::kDirectoryCapacity);
    ShowPanes();
    ShowTreeInfo();
    const std::string top = pc_.Text(4, 2, 32), bottom = pc_.Row(25);
    if (!c.header) {
      EXPECT_EQ(top.find("Only"), std::string::npos) << top;
      EXPECT_EQ(bottom, kit::PadRight("C:\\", 80));
    } else {
      EXPECT_NE(top.find(c.header), std::string::npos) << top;
      const int len = int(std::string(c.hint).size());
      EXPECT_EQ(bottom, kit::PadRight("C:\\", size_t(80 - len)) + c.hint);
      for (int col = 81 - len; col <= 80; ++col) EXPECT_EQ(pc_.Attr(25, col), 0xE0) << col;
    }
    DisposeTreePane();
    DisposeFilePane();
    if (c.key) table.Unbind(c.key);
  }
}

// A directory the tree shows but DOS cannot open (its path is past DOS's 64
// characters): once its retry has failed too, the file pane goes back to
// what it listed, or with nothing listed yet to the start-up root, instead
// of offering the retry for ever.
TEST_F(PanesTest, ADirectoryThatCannotBeOpenedFallsBackAfterAFailedRetry) {
  std::string host, dos = "C:";
  for (char c = 'a'; c <= 'h'; ++c) {
    host += (host.empty() ? "" : "/") + std::string(8, c);
    dos += "\\" + std::string(8, char(c - 'a' + 'A'));
  }
  pc_.MakeHostDir('C', host);
  pc_.MakeHostDir('C', "games");
  const std::string deepMask = dos + "\\*.*";
  struct Case {
    const char* before;  // listed first; nullptr: nothing
    const char* after;
  };
  const Case cases[] = {{"C:\\GAMES\\*.*", "C:\\GAMES"}, {nullptr, "C:\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const int bells = pc::headless::BellCount();
    if (c.before) {
      ShowPanes(c.before);
      FilePane()->SetMask(deepMask);
    } else {
      pc_.Keys({kit::key::kEnter, kit::key::kEnter});
      ShowPanes(deepMask);
    }
    bool shown = false;
    for (uint16_t i = 1; i <= TreePane()->ItemCount(); ++i) shown = shown || TreePane()->Tree().EntryPath(i) == dos;
    EXPECT_TRUE(shown);
    if (c.before) {
      // The message, a key to try again, the message again, a key.
      pc_.Keys({kit::key::kEnter, kit::key::kEnter});
      EXPECT_TRUE(FilePane()->Read());
    }
    EXPECT_EQ(FilePane()->Directory(), c.after);
    EXPECT_EQ(pc::headless::BellCount() - bells, 2);
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
    DisposeTreePane();
    DisposeFilePane();
  }
}

TEST_F(PanesTest, FilePaneShowsDrivesDirectoriesAndFilesInBothStyles) {
  pc_.MakeHostDir('C', "some.dir");
  pc_.WriteHostFile('C', "readme.txt", std::string(1234, 'x'));
  ShowPanes();
  // Names only: three columns of mark text and twelve of name, side by side.
  EXPECT_EQ(pc_.Text(kFirstRow, kFileCol, 30),
            "   C:          "
            "   SOME.DIR    ");
  EXPECT_EQ(pc_.Text(kFirstRow + 1, kFileCol, 15), "   README  .TXT");
  ToggleListStyle(kFilePaneArg);
  EXPECT_EQ(Config().BriefList, 0);
  const std::string mark("\0\x11", 2);
  EXPECT_EQ(pc_.RowBytes(kFirstRow).substr(kFileCol - 1, 18), "   C:" + mark + " Disk Drive");
  EXPECT_EQ(pc_.RowBytes(kFirstRow + 1).substr(kFileCol - 1, 36), "   SOME.DIR    " + mark + " Directory created ");
  EXPECT_EQ(pc_.RowBytes(kFirstRow + 2).substr(kFileCol - 1, 36), "   README  .TXT       1,234   ...A  ");
  ToggleListStyle(kFilePaneArg);
  EXPECT_EQ(Config().BriefList, 1);
  EXPECT_EQ(pc_.Text(kFirstRow + 1, kFileCol, 15), "   README  .TXT");
}

TEST_F(PanesTest, FileNamesFollowTheArchiveBitAndCapsLock) {
  pc_.WriteHostFile('C', "readme.txt", "x");
  ShowPanes();
  EXPECT_EQ(pc_.Text(kFirstRow, kFileCol + 15, 15), "   README  .TXT");
  ASSERT_EQ(pc::SetFileAttr("C:\\README.TXT", 0x00), 0);
  FilePane()->Read();
  FilePane()->Redraw();
  EXPECT_EQ(pc_.Text(kFirstRow, kFileCol + 15, 15), "   readme  .txt");
  // Caps Lock counts once the info panel has looked, when the bar moves.
  pc::SetShiftFlags(pc::shift::kCapsLock);
  pc_.Keys({kit::key::kRight, kit::key::kEsc});
  FilePane()->Process();
  EXPECT_EQ(pc_.Text(kFirstRow, kFileCol + 15, 15), "   README  .TXT");
}

// Caps Lock pressed while the pane runs: one move of the bar shows it.
TEST_F(PanesTest, ACapsLockChangeShowsWithTheFirstMoveOfTheBar) {
  pc_.WriteHostFile('C', "one.txt", "x");
  pc_.WriteHostFile('C', "two.txt", "x");
  for (const char* name : {"C:\\ONE.TXT", "C:\\TWO.TXT"}) ASSERT_EQ(pc::SetFileAttr(name, 0x00), 0);
  ShowPanes();
  ASSERT_EQ(pc_.Text(kFirstRow, kFileCol + 15, 15), "   one     .txt");
  pc::headless::PushTerminalBytes("\x1b[24;2~");  // Shift+F12: Caps Lock on
  pc_.Keys({kit::key::kRight, kit::key::kEsc});
  FilePane()->Process();
  EXPECT_EQ(pc_.Text(kFirstRow, kFileCol + 15, 15), "   ONE     .TXT");
}

TEST_F(PanesTest, FrameItemsGiveTheirCodesWhenClicked) {
  ShowPanes();
  // FileWindow's bottom line is row 22, starting at column 34.
  struct Case {
    int col;
    uint8_t code;
  };
  // clang-format off
  //        column   code
  const Case cases[] = {
      {34 + 2,  hotspot::kMarkAllItem},
      {34 + 4,  hotspot::kOpenItem},
      {34 + 6,  hotspot::kAppItem},
      {34 + 8,  hotspot::kAppItem},
      {34 + 10, hotspot::kRunItem},
  };
  // clang-format on
  for (const Case& c : cases) {
    pc_.Click(22, c.col);
    EXPECT_EQ(FilePane()->Process(), kit::cmd::kMouseCommand) << "column " << c.col;
    EXPECT_EQ(FilePane()->EvaluateMouse(), c.code) << "column " << c.col;
  }
  pc_.Click(4, 33 - 1);
  EXPECT_EQ(TreePane()->Process(), kit::cmd::kMouseCommand);
  EXPECT_EQ(TreePane()->EvaluateMouse(), hotspot::kZoomItem);
  EXPECT_TRUE(TreePane()->Zoomed());
  ShowZoomState(*TreePane(), TreePane()->ZoomItem());
  // Zoomed, the tree fills rows 3 to 23 of the screen.
  EXPECT_EQ(pc_.Char(3, 80 - 1), 0x12);
  pc_.Click(3, 1);
  EXPECT_EQ(TreePane()->Process(), kit::cmd::kMouseCommand);
  EXPECT_EQ(TreePane()->EvaluateMouse(), hotspot::kCloseItem);
}

TEST_F(PanesTest, FrameItemsAndInactiveFrameAreDrawnAsLaidOut) {
  ShowPanes();
  // The inactive pane shows the plain frame alone.
  EXPECT_EQ(pc_.RowBytes(22).substr(33, 12), "\xC0" + std::string(11, '\xC4'));
  EXPECT_EQ(pc_.Attr(22, 34), 0x07);
  FilePane()->SetActive(true);
  FilePane()->DrawFrame();
  EXPECT_EQ(pc_.RowBytes(22).substr(33, 12),
            "\xC8\xDD\xFB\xB3V\xB3"
            "APP\xB3X\xDE");
  EXPECT_EQ(pc_.Attrs(22, 35, 11), "F1 F1 F1 F1 F1 F1 F1 F1 F1 F1 F1");
  EXPECT_EQ(pc_.Char(4, 34), '-');
  EXPECT_EQ(pc_.Char(4, 79 - 1), 0x18);
  EXPECT_EQ(pc_.Char(22, 79), 0xF0);
}

TEST_F(PanesTest, ErrorRoutineShowsItsRowsAndRetriesFromTheStartUpRoot) {
  pc_.MakeHostDir('C', "dos");
  ASSERT_EQ(pc::ChangeDir("C:\\DOS"), 0);
  int bells = pc::headless::BellCount();
  pc_.Type("x");
  PaneErrorHandler("Invalid drive");
  EXPECT_EQ(pc::headless::BellCount(), bells + 1);
  EXPECT_EQ(pc_.RowBytes(24), kit::Center("Invalid drive", 80));
  EXPECT_EQ(pc_.Attr(24, 1), 0x4F);
  EXPECT_EQ(pc_.RowBytes(25), kit::Center("Press key or mouse to try again, <ESC> to Quit Kestravolin.", 80));
  EXPECT_EQ(pc_.Attr(25, 80), 0x4E);
  EXPECT_EQ(pc_.RowBytes(1), std::string(80, ' '));
  EXPECT_EQ(pc_.Attr(1, 1), 0xF0);
  std::string current;
  ASSERT_EQ(pc::GetCurrentDir(3, current), 0);
  EXPECT_EQ(current, "C:\\");
}

using PanesDeathTest = PanesTest;

TEST_F(PanesDeathTest, EscInTheErrorRoutineEndsTheProgramWithCodeOne) {
  ShowPanes();
  // A drive that is not there: the tree asks, the user quits.
  EXPECT_EXIT(
      {
        TreePane()->Tree().SetTreeDrive('Q');
        pc_.Key(kit::key::kEsc);
        TreePane()->ReadIfDue();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(PanesTest, ARetryOfWhatIsGoneStartsFromTheStartUpRoot) {
  pc_.MakeHostDir('C', "gone");
  pc_.WriteHostFile('C', "here.txt", "");
  ShowPanes("C:\\GONE\\*.*");
  // The drive is not there when the user retries: the tree reads C: again.
  Main().CurrentDrive = 'Q';
  TreePane()->Tree().SetTreeDrive('Q');
  pc_.Type("x");
  TreePane()->ReadIfDue();
  EXPECT_EQ(TreePane()->Tree().TreeDrive(), 'C');
  EXPECT_EQ(Main().CurrentDrive, 'C');
  EXPECT_EQ(TreePane()->CurrentPath(), "C:\\");
  // The directory listed went away: the retry lists the root.
  std::filesystem::remove(pc_.HostPath('C', "gone"));
  pc_.Type("x");
  FilePane()->RequestRead();
  FilePane()->Read();
  EXPECT_EQ(FilePane()->PathAndMask(), "C:\\*.*");
  EXPECT_EQ(FilePane()->Entry(FilePane()->ItemCount()).Name(), "HERE.TXT");
}

TEST_F(PanesDeathTest, ATreeWithoutBufferEndsTheProgramWithCodeZero) {
  Config().TreeBufferBytes = 0;
  EXPECT_EXIT(CreateTreePane(), ::testing::ExitedWithCode(0), "");
}

// The largest capacity the dialog takes left no room for the root's entry
// in 32 bits, and the next start ended at "Kestravolin failed (NewPath)...":
// it gets the largest tree there is.
TEST_F(PanesTest, ATreeBufferAtThe32BitLimitGetsTheLargestTree) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  const int32_t cases[][2] = {{4750, 4769}, {0, 0}, {-19, 0}, {kMost - 19, kMost}, {kMost - 2, kMost}, {kMost, kMost}};
  for (const auto& c : cases) EXPECT_EQ(TreePaneBufferBytes(c[0]), c[1]) << c[0];
  for (int32_t bytes : {kMost - 2, kMost}) {
    Config().TreeBufferBytes = bytes;
    CreateTreePane();
    ASSERT_NE(TreePane(), nullptr);
    EXPECT_EQ(TreePane()->Tree().Capacity(), 65521 / 19) << bytes;
    DisposeTreePane();
  }
}

TEST_F(PanesTest, ADirectoryBeyondTheBufferIsListedInPartAndSaysSo) {
  for (int i = 0; i < 1410; ++i) pc_.WriteHostFile('C', "big/f" + std::to_string(i) + ".txt", "");
  pc_.WriteHostFile('C', "small/one.txt", "");
  ShowPanes("C:\\BIG\\*.*");
  FilePane()->ShowListNotice();
  EXPECT_EQ(FilePane()->ItemCount(), 1405);
  EXPECT_NE(pc_.Text(4, 34, 46).find("Only the first 1405 entries are listed"), std::string::npos)
      << pc_.Text(4, 34, 46);
  FilePane()->SetMask("C:\\SMALL\\*.*");
  FilePane()->Read();
  FilePane()->ShowListNotice();
  EXPECT_EQ(pc_.Text(4, 34, 46).find("Only"), std::string::npos) << pc_.Text(4, 34, 46);
}

}  // namespace
}  // namespace kvn
