#include "main/startup_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/screen.h"
#include "main/backdrop.h"
#include "main/command_loop.h"
#include "main/startup_steps.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/machine/memory.h"
#include "pc/mouse/mouse.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

// A drive as a user might have it, and a program fresh from the disk.
class StartupScreen : public ::testing::Test {
 protected:
  explicit StartupScreen(testkit::PcSetup setup = {.terminalRows = 25}) : pc_(std::move(setup)) {
    Config() = shipped::Build();
    Main() = MainState{};
    kit::ResetCommandTables();
    ResetRandom();
    pc_.MakeHostDir('C', "dos");
    pc_.MakeHostDir('C', "games/chess");
    pc_.WriteHostFile('C', "autoexec.bat", "@echo off\r\n");
    TakeStartDrive();
  }
  ~StartupScreen() override {
    pc::headless::SetWaitHook({});
    DisposeTreePane();
    DisposeFilePane();
    kit::ResetCommandTables();
  }

  // Runs the program up to its first wait for a key, keeps that screen,
  // then leaves with Esc and Y.
  int RunToFirstScreen() {
    int waits = 0;
    pc::headless::SetWaitHook([this, &waits] {
      if (waits++ == 0) {
        memAvail_ = pc::MemAvail();
        for (int r = 1; r <= kit::ScreenHeight(); ++r) {
          rows_.push_back(pc_.Row(r));
          attrs_.push_back(pc_.Attrs(r, 1, 80));
        }
        pc_.Key(kit::key::kEsc);
        return true;
      }
      if (waits > 4) return false;
      pc_.Key(0x1579);  // y
      return true;
    });
    return RunMainScreen();
  }

  // The attribute of (row, col) on the kept screen.
  uint8_t KeptAttr(int row, int col) const {
    return uint8_t(std::stoi(attrs_[size_t(row - 1)].substr(size_t(col - 1) * 3, 2), nullptr, 16));
  }
  // UTF-8 text of a stretch of a kept row, by columns (each glyph one column).
  std::string KeptText(int row, int col, int length) const;

  testkit::TestPc pc_;
  std::vector<std::string> rows_, attrs_;
  uint32_t memAvail_ = 0;  // the heap's free bytes as the first screen was drawn
};

std::string StartupScreen::KeptText(int row, int col, int length) const {
  const std::string& s = rows_[size_t(row - 1)];
  size_t at = 0;
  auto next = [&](size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    return i + (c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
  };
  for (int c = 1; c < col && at < s.size(); ++c) at = next(at);
  size_t end = at;
  for (int c = 0; c < length && end < s.size(); ++c) end = next(end);
  return s.substr(at, end - at);
}

// A drive of known figures, so that every cell of the first screen is known.
class StartupScreenOfAKnownDrive : public StartupScreen {
 protected:
  StartupScreenOfAKnownDrive()
      : StartupScreen(
            {.drives = {{.letter = 'C', .freeBytes = 12'345'678, .sizeBytes = 98'765'432}}, .terminalRows = 25}) {}

  // The kept attributes of a row, one letter a cell; '?' for an attribute
  // the table does not name.
  std::string AttrLetters(int row) const {
    // clang-format off
    static constexpr struct { uint8_t attr; char letter; } kLetters[] = {
      {0xF1, 'T'}, {0x1E, 'b'}, {0x07, '7'}, {0xF0, 'W'}, {0x7F, 'B'}, {0x1F, 'f'},
    };
    // clang-format on
    std::string out;
    for (int col = 1; col <= 80; ++col) {
      char letter = '?';
      for (const auto& l : kLetters)
        if (l.attr == KeptAttr(row, col)) letter = l.letter;
      out += letter;
    }
    return out;
  }
};

// The first complete main screen on 80 x 25, colour, shipped settings: row 1
// the drive's figures column by column, row 2 the banner, the tree pane
// active in 2,4-33,22 with the root under its bar, the file pane beside it in
// 34,4-79,22 with its own frame in single lines, the backdrop around with the
// product line under the file pane, row 25 the tree's current directory.
TEST_F(StartupScreenOfAKnownDrive, FirstMainScreenCellByCell) {
  ASSERT_EQ(RunToFirstScreen(), 0);
  ASSERT_EQ(rows_.size(), 25u);
  // clang-format off
  const char* const kText[25] = {
    "▌ALT▐ C: NO VOLUME    98,765,432 bytes  12,345,678 free▐ ###,###,### free ram  ▐",
    "                       Kestravolin V1.00 - DOS File Manager                     ",
    "             ∙                    ·                                             ",
    " -═════════════════════════════↑╗┌────────────────────────────────────────────┐ ",
    " ║┬─C:\\             11          ▲│   C:             DOS                       │ ",
    " ║├───DOS            0          ■│   GAMES          AUTOEXEC.BAT              │ ",
    " ║└─┬─GAMES          0          ▒│                                            │ ",
    " ║  └───CHESS        0          ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▒│                                            │ ",
    " ║                              ▼│                                            │ ",
    " ╚══════════════════════════════≡└────────────────────────────────────────────┘ ",
    "                                   ∙     Written by the Kestravolin team        ",
    "                                                                                ",
    "C:\\                                                                             ",
  };
  // Attributes: T F1 (pair 14), b 1E (pairs 2 and 3), 7 07, W F0 (the scroll
  // bar, the product line), B 7F (the bars), f 1F (the directories beside the
  // file pane's bar).
  const char* const kAttrs[25] = {
    "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bTbbbbbbbbbbbbbbbbbbbbbbbbbbbbbTb7777777777777777777777777777777777777777777777b",
    "bbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBW7BBBBBBBBBBBBBBBfffffffffffffff777777777777777b",
    "bb777777777777777777777777777777W7fffffffffffffff777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bb777777777777777777777777777777W7777777777777777777777777777777777777777777777b",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbT7777777777777777777777777777777777777777777777b",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777",
    "bbb77777777777777777777777777777777777777777777777777777777777777777777777777777",
  };
  // clang-format on
  // The free memory depends on the length of the drive's host folder, which
  // the environment holds: columns 58-68 show the figure the PC had.
  std::string first = kText[0];
  first.replace(first.find("###,###,###"), 11, kit::FormatPicture(memAvail_, "###,###,###"));
  EXPECT_GT(memAvail_, 300'000u);
  std::string screen;
  for (const std::string& row : rows_) screen += row + "\n";
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(rows_[size_t(row - 1)], row == 1 ? first : kText[row - 1]) << "row " << row << " of\n" << screen;
    EXPECT_EQ(AttrLetters(row), kAttrs[row - 1]) << "row " << row << ": " << attrs_[size_t(row - 1)];
  }
}

// Started in a directory, the program shows it: the tree's bar stands on it
// (flagged as the directory it was started in) and the file pane lists it;
// then the program works from the root of that drive. A directory the tree
// has no room for leaves the bar on the root, while the file pane still
// lists it.
TEST_F(StartupScreen, BothPanesBeginInTheStartDirectoryAndTheProgramThenMovesToTheRoot) {
  pc_.MakeHostDir('C', "Long Folder Name");
  pc_.WriteHostFile('C', "games/chess/board.txt", "");
  pc_.WriteHostFile('C', "Long Folder Name/notes.txt", "");
  struct Case {
    const char* start;
    int32_t capacity;  // the tree buffer in bytes; 0: as shipped
    const char* bar;   // the tree's directory afterwards
    const char* listed;
    const char* file;  // a file the pane lists
  };
  // clang-format off
  const Case cases[] = {
    {"C:\\",                 0,      "C:\\",             "C:\\",             "AUTOEXEC.BAT"},
    {"C:\\GAMES\\CHESS",     0,      "C:\\GAMES\\CHESS", "C:\\GAMES\\CHESS", "BOARD.TXT"},
    {"C:\\L4EI1A~Y",         0,      "C:\\L4EI1A~Y",     "C:\\L4EI1A~Y",     "NOTES.TXT"},
    {"C:\\GAMES\\CHESS",     2 * 19, "C:\\",             "C:\\GAMES\\CHESS", "BOARD.TXT"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Config() = shipped::Build();
    if (c.capacity) Config().TreeBufferBytes = c.capacity;
    Main() = MainState{};
    kit::ResetCommandTables();
    ASSERT_EQ(pc::ChangeDir(c.start), 0) << c.start;
    TakeStartDrive();
    PrepareMainScreen();
    EXPECT_EQ(Main().CurrentDrive, 'C');
    EXPECT_EQ(TreePane()->CurrentPath(), c.bar) << c.start;
    EXPECT_EQ(FilePane()->Directory(), c.listed) << c.start;
    bool listed = false;
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i) listed = listed || FilePane()->Entry(i).Name() == c.file;
    EXPECT_TRUE(listed) << c.start << ": " << c.file;
    const uint16_t bar = TreePane()->Current();
    uint8_t flag = 0;
    TreePane()->Tree().TreeLine(bar, kLineFlag, flag);
    EXPECT_EQ(flag, std::string(c.bar) == c.start ? 1 : 0) << c.start;
    std::string now;
    ASSERT_EQ(pc::GetCurrentDir(3, now), 0);
    EXPECT_EQ(now, "C:\\") << c.start;
    DisposeTreePane();
    DisposeFilePane();
  }
}

TEST_F(StartupScreen, WindowsAreFittedToTheScreenRows) {
  struct Case {
    uint8_t fileBottom, treeBottom, helpBottom;
    uint8_t fileAfter, treeAfter, helpAfter;
  };
  // On 25 rows: panes end at row 22 at most; the help window is cut only
  // when it runs past the screen.
  const Case cases[] = {{24, 22, 24, 22, 22, 24}, {22, 10, 30, 22, 10, 22}, {40, 23, 25, 22, 22, 25}};
  for (const Case& c : cases) {
    Config().FileWindow.y2 = c.fileBottom;
    Config().TreeWindow.y2 = c.treeBottom;
    Config().HelpWindow.y2 = c.helpBottom;
    FitWindowsToScreen();
    EXPECT_EQ(Config().FileWindow.y2, c.fileAfter) << int(c.fileBottom);
    EXPECT_EQ(Config().TreeWindow.y2, c.treeAfter) << int(c.treeBottom);
    EXPECT_EQ(Config().HelpWindow.y2, c.helpAfter) << int(c.helpBottom);
  }
  EXPECT_EQ(Config().FileWindow.y1, 4);  // tops and columns stay
  EXPECT_EQ(Config().FileWindow.x1, 34);
}

TEST_F(StartupScreen, KeyModeGivesTheLabelAndTheFilePaneSearch) {
  CreateFilePane();
  for (uint8_t mode : {0, 1, 7}) {
    Config().KeyMode = mode;
    ApplyKeyMode();
    EXPECT_EQ(Config().KeyModeLabel.Get(), mode == 0 ? "\xDD"
                                                       "ALT"
                                                       "\xDE"
                                                       " "
                                                     : "\xDD"
                                                       "KEY"
                                                       "\xDE"
                                                       " ");
    EXPECT_EQ(FilePane()->SearchOn(), mode == 0) << int(mode);
  }
}

TEST_F(StartupScreen, MouseGetsThePointerOfPair30AndTheShapesOfEachTable) {
  Config().MouseCursorChar = 0x04;
  SetUpMouse();
  const uint16_t attr = Config().Colors[kMousePair].color;  // a colour screen
  for (kit::TableKind kind : {kit::TableKind::PickList, kit::TableKind::Help, kit::TableKind::Menu}) {
    const kit::CommandTable& t = kit::Commands(kind);
    EXPECT_TRUE(t.MouseEnabled());
    EXPECT_EQ(t.Pointer().normal, attr << 8 | 0x04);
    EXPECT_EQ(t.Pointer().move, attr << 8 | 0x12);
    EXPECT_EQ(t.Pointer().resize, attr << 8 | 0x1D);
  }
  EXPECT_FALSE(kit::Commands(kit::TableKind::LineEditor).Pointer().normal == (attr << 8 | 0x04));
}

// The pointer is seen once the main screen is up, and goes where the mouse goes.
TEST_F(StartupScreen, ThePointerShowsAfterStartUpAndFollowsTheMouse) {
  Config().MouseCursorChar = 0x04;
  PrepareMainScreen();
  const uint16_t pointer = uint16_t(Config().Colors[kMousePair].color << 8 | 0x04);
  const int row = pc::MouseGetStatus().row, col = pc::MouseGetStatus().col;
  EXPECT_EQ(pc::headless::ShownCell(row, col), pointer);
  pc_.MoveMouse(6, 20);
  pc::WaitForInput(0);
  EXPECT_EQ(pc::headless::ShownCell(5, 19), pointer);
  EXPECT_EQ(pc::headless::ShownCell(row, col), pc_.Char(row + 1, col + 1) | pc_.Attr(row + 1, col + 1) << 8);
}

TEST_F(StartupScreen, F1IsTakenByTheHelpHandlerInEveryTableThatHasOne) {
  AttachHelpHook();
  for (kit::TableKind kind :
       {kit::TableKind::PickList, kit::TableKind::Menu, kit::TableKind::Editor, kit::TableKind::Browser})
    EXPECT_TRUE(kit::Commands(kind).HasHelpHandler()) << int(kind);
}

TEST_F(StartupScreen, CapsLockAtStartGivesUpperCaseNames) {
  for (bool caps : {true, false}) {
    Main().QuitRequested = false;
    pc::SetShiftFlags(caps ? pc::shift::kCapsLock : 0);
    pc_.Key(kit::key::kEsc);
    pc_.Key(0x1579);
    RunMainScreen();
    EXPECT_EQ(Main().UpperCaseNames, caps);
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
  }
}

class StartupScreenWithoutMouse : public StartupScreen {
 protected:
  StartupScreenWithoutMouse() : StartupScreen({.mouse = false, .terminalRows = 25}) {}
};

TEST_F(StartupScreenWithoutMouse, StartsAndLeavesFromTheKeyboard) {
  EXPECT_EQ(RunToFirstScreen(), 0);
  EXPECT_FALSE(kit::Commands(kit::TableKind::PickList).MouseEnabled());
  ASSERT_FALSE(rows_.empty());
  EXPECT_EQ(KeptText(25, 1, 3), "C:\\");
}

}  // namespace
}  // namespace kvn

namespace kvn {
namespace {

// TallScreen takes the 8x8 font only on EGA and VGA, and only the rows the
// terminal has; the logo then starts at row 11.
TEST(StartupScreenRows, TallScreenTakesTheFontOnlyWhereTheDisplayHasIt) {
  struct Case {
    const char* display;
    uint8_t tall;
    int rows;
  };
  const Case cases[] = {{"vga", 1, 50}, {"ega", 1, 43}, {"cga", 1, 25}, {"mcga", 1, 25}, {"vga", 0, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " TallScreen " + std::to_string(c.tall));
    testkit::TestPc pc({.display = c.display, .terminalRows = 50});
    Config() = shipped::Build();
    Config().TallScreen = c.tall;
    Main() = MainState{};
    kit::ResetCommandTables();
    ResetRandom();
    TakeStartDrive();
    PrepareMainScreen();
    EXPECT_EQ(kit::ScreenHeight(), c.rows);
    // The panes keep their shipped bottom row (22) on every height.
    EXPECT_EQ(Config().FileWindow.y2, 22);
    if (c.rows > 25) {
      // Below the panes the logo's lower lines show from row 23 on.
      const int row = 11 + 12;  // logo line 13, under the panes
      for (int col = 1; col <= 80; ++col) {
        uint8_t logo = uint8_t(LogoLine(12)[size_t(col - 1)]);
        if (logo != ' ') {
          EXPECT_EQ(pc.Char(row, col), logo) << "column " << col;
        }
      }
    }
    DisposeTreePane();
    DisposeFilePane();
    kit::ResetCommandTables();
  }
}

}  // namespace
}  // namespace kvn
