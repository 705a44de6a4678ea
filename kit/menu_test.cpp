/*
 * Plays keys and clicks into a menu on a headless 25-row console and checks the command returned,
 * the choice and the cells on the screen. Input is either queued before Process runs or supplied
 * by a wait hook, called when the menu has nothing left to read. A hook returns true after
 * queueing more; once it returns false, the menu gets Esc until it leaves. The last tests need no
 * menu: they check how many pairs fit on a help line and how labels are split.
 */
#include "kit/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/help_line.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window_colors.h"
#include "pc/console/headless.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

using namespace key;

// Gives each role its own value, so an attribute read from the screen tells which role drew the
// cell.
ColorSet TestColors() {
  ColorSet c = kShippedColors;
  c[role::kPrompt] = {0x70, 0x70};    // body and frame
  c[role::kDelim] = {0x74, 0x74};     // hot letters
  c[role::kSelItem] = {0x1F, 0x1F};   // the bar
  c[role::kSelDelim] = {0x1E, 0x1E};  // a hot letter under the bar
  c[role::kProItem] = {0x78, 0x78};   // not to be chosen
  return c;
}

// Files: Copy, Delete, More ►(Find, Mask); Tree: Rescan, Print (not yet).
class MenuTest : public ::testing::Test {
 protected:
  // The command tables are shared by all menus, so they are reset before and after each test. The
  // dots show which cells a menu covers and whether it gives them back.
  MenuTest() : pc_({.terminalRows = 25}) {
    ResetCommandTables();
    Commands(TableKind::Menu).EnableMouse(true);
    for (int row = 1; row <= 25; ++row) FillCells(row, 1, 80, '.', 0x07);
    Build(menu_);
  }
  // Static, so a test can build a fresh menu of the same shape for each case. Both titles come
  // before AddSubList, after which AddTitle would return -1; the lists are then 0 Files, 1 Tree
  // and 2 More.
  static void Build(Menu& menu) {
    menu.Init(TestColors());
    const int files = menu.AddTitle("&Files");
    const int tree = menu.AddTitle("&Tree");
    menu.AddItem(files, "&Copy", "Alt+C", 1, "copy the file");
    menu.AddItem(files, "&Delete", "F8", 2, "delete the file");
    const int more = menu.AddSubList(files, "&More", "more commands");
    menu.AddItem(more, "&Find", "Alt+G", 31);
    menu.AddItem(more, "M&ask", "Alt+I", 10);
    menu.AddItem(tree, "&Rescan", "Ctrl+R", 21);
    menu.AddItem(tree, "&Print", "Alt+P", 14);
    menu.SetUnavailable(tree, 1, "Printing is not available yet");
    menu.SetHelpRow(24);
  }
  ~MenuTest() override {
    // The hooks refer to locals of the test body, so none may stay set after it.
    pc::headless::SetWaitHook({});
    ResetCommandTables();
  }

  // Runs the menu over `keys`; what is left unread afterwards is an error.
  uint16_t Run(std::initializer_list<uint16_t> keys) {
    pc_.Keys(keys);
    return menu_.Process();
  }

  // Declared before menu_ and so destroyed after it: the menu's destructor still writes to the
  // screen.
  testkit::TestPc pc_;
  Menu menu_;
};

TEST_F(MenuTest, DrawsTitlesAndTheFirstListWithHotKeysKeysAndTheBar) {
  pc::headless::SetWaitHook([] { return false; });
  bool seen = false;
  menu_.SetProcedure([&](Menu&) {
    // Process calls the procedure first with Files open. Each Esc that closes a list calls it
    // again, when these cells no longer hold.
    if (seen) return;
    seen = true;
    EXPECT_EQ(pc_.Text(1, 1, 16), " Files  Tree    ");
    EXPECT_EQ(pc_.Attrs(1, 1, 3), "1F 1E 1F");  // the bar on Files, its F hot
    // Tree's title starts at column 9, so columns 8 to 10 are its blank, the hot T and the r.
    EXPECT_EQ(pc_.Attrs(1, 8, 3), "70 74 70");  // Tree's T hot
    EXPECT_EQ(pc_.Text(2, 1, 18), "┌───────────────┐.");
    EXPECT_EQ(pc_.Text(3, 1, 18), "│ Copy    Alt+C │.");
    EXPECT_EQ(pc_.Text(4, 1, 18), "│ Delete     F8 │.");
    EXPECT_EQ(pc_.Text(5, 1, 18), "│ More        ► │.");
    EXPECT_EQ(pc_.Text(6, 1, 18), "└───────────────┘.");
    EXPECT_EQ(pc_.Text(7, 1, 18), "..................");
    EXPECT_EQ(pc_.Attrs(3, 2, 3), "1F 1E 1F");  // the bar on Copy
    EXPECT_EQ(pc_.Attrs(4, 2, 3), "70 74 70");
    EXPECT_EQ(pc_.Text(24, 1, 16), " copy the file  ");
  });
  EXPECT_EQ(Run({}), cmd::kQuit);
  EXPECT_TRUE(seen);
}

TEST_F(MenuTest, KeysChooseItems) {
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t command, choice;
  };
  // One small and one capital letter, as HandleLetter compares both in upper case.
  const uint16_t kKeyD = Letter('d'), kKeyR = Letter('R');
  // clang-format off
  const Case cases[] = {
    {{kEnter},                            cmd::kSelect, 1},
    {{kDown, kEnter},                     cmd::kSelect, 2},
    {{kUp, kEnter},                       cmd::kQuit,   0},   // round to More: opens it
    {{kDown, kDown, kEnter, kEnter},      cmd::kSelect, 31},
    {{kDown, kDown, kRight, kDown, kEnter}, cmd::kSelect, 10},
    {{kDown, kDown, kRight, kLeft, kUp, kEnter}, cmd::kSelect, 2},
    {{kKeyD},                             cmd::kSelect, 2},
    {{Letter('m'), Letter('a')},          cmd::kSelect, 10},
    {{kRight, kEnter},                    cmd::kSelect, 21},
    {{kTab, kEnter},                      cmd::kSelect, 21},
    {{kKeyR},                             cmd::kQuit, 0},     // R is no item of Files
    {{Alt('T'), kKeyR},                   cmd::kSelect, 21},
    {{kLeft, kEnter},                     cmd::kSelect, 21},  // round to the last title
    {{kEnd, kEnter},                      cmd::kQuit,   0},
    {{kEsc, kEsc},                        cmd::kQuit, 0},
    {{kEsc, kDown, kEnter},               cmd::kSelect, 1},
    {{kF10},                              cmd::kQuit, 0},
  };
  // clang-format on
  pc::headless::SetWaitHook([] { return false; });
  // A fresh menu for each case, because a list keeps its bar position after closing. In the case
  // Esc, Down, Enter the Down reopens Files without moving the bar, so Enter takes Copy, 1.
  for (const Case& c : cases) {
    Menu menu;
    Build(menu);
    for (uint16_t k : c.keys) pc_.Key(k);
    // After the case's keys the menu gets Esc until it leaves.
    EXPECT_EQ(menu.Process(), c.command) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(menu.Choice(), c.choice) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(MenuTest, EscBacksOutOneListAtATimeAndEraseGivesTheScreenBack) {
  const std::string before = pc_.Screen();
  std::vector<int> depths;
  pc::headless::SetWaitHook([&] {
    depths.push_back(menu_.OpenDepth());
    // The three keys go down to More and open it, which makes the depth 2. Three single Escs
    // follow: to 1, to 0, and out of the titles.
    if (depths.size() == 1) pc_.Keys({kDown, kDown, kRight});
    else if (depths.size() < 5) pc_.Key(kEsc);
    else return false;
    return true;
  });
  EXPECT_EQ(menu_.Process(), cmd::kQuit);
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1, 0}));
  // The titles stay until the menu is taken down; the lists are gone.
  EXPECT_EQ(pc_.Text(3, 1, 18), "..................");
  menu_.Erase();
  EXPECT_EQ(pc_.Screen(), before);
}

TEST_F(MenuTest, AnItemNotYetAvailableSaysWhyAndTheMenuStays) {
  std::string helpRow;
  int waits = 0;
  pc::headless::SetWaitHook([&] {
    if (++waits == 1) {
      // Right opens Tree, Down goes to Print and Enter is refused, so the menu waits again with
      // the reason on the help row.
      pc_.Keys({kRight, kDown, kEnter});
      return true;
    }
    if (waits == 2) {
      helpRow = pc_.Text(24, 1, 32);
      // Column 10 is the P of Print: 1F and not 1E, since an unavailable item gets no hot letter.
      EXPECT_EQ(pc_.Attrs(4, 10, 1), "1F");  // the bar on it all the same
      pc_.Keys({kUp, kEnter});
      return true;
    }
    return false;
  });
  EXPECT_EQ(menu_.Process(), cmd::kSelect);
  EXPECT_EQ(menu_.Choice(), 21);
  EXPECT_EQ(helpRow, " Printing is not available yet  ");
  // Drawn apart from the items that can be chosen.
  menu_.Erase();
}

TEST_F(MenuTest, TheMouseOpensTitlesChoosesItemsAndTheRightButtonBacksOut) {
  struct Case {
    std::vector<std::pair<int, int>> clicks;  // row, col; col 0: the right button
    uint16_t command, choice;
  };
  // clang-format off
  const Case cases[] = {
    {{{4, 5}},                   cmd::kSelect, 2},    // Delete in the open list
    {{{1, 10}, {3, 12}},         cmd::kSelect, 21},   // Tree, then Rescan
    {{{5, 5}, {6, 20}},          cmd::kSelect, 31},   // More opens beside it; Find
    {{{20, 40}},                 cmd::kQuit,   0},    // outside every list
    {{{1, 10}, {4, 12}, {3, 12}}, cmd::kSelect, 21},  // Print refuses; Rescan
    {{{3, 0}, {3, 0}},           cmd::kQuit,   0},    // right button twice
    {{{2, 5}, {3, 5}},           cmd::kSelect, 1},    // the frame does nothing
  };
  // clang-format on
  for (const Case& c : cases) {
    Menu menu;
    Build(menu);
    size_t next = 0;
    pc::headless::SetWaitHook([&] {
      // When the clicks run out, Esc ends a menu that has not chosen yet.
      if (next == c.clicks.size()) return false;
      // A row in a list gives the item as row - y1 - 1: row 5 in Files, whose box starts at row 2,
      // is item 2, More. Its own box starts at row 5, so Find is on row 6.
      auto [row, col] = c.clicks[next++];
      if (col == 0) pc_.Click(row, 1, 2);
      else pc_.Click(row, col);
      return true;
    });
    EXPECT_EQ(menu.Process(), c.command) << next;
    EXPECT_EQ(menu.Choice(), c.choice) << next;
  }
}

TEST_F(MenuTest, F1GoesToTheHelpHandlerAndTheMenuGoesOn) {
  int helped = 0;
  // The handler runs while keys are being read and does not end the menu, so Down and Enter still
  // reach Delete, 2.
  Commands(TableKind::Menu).SetHelpHandler([&] { ++helped; });
  EXPECT_EQ(Run({kF1, kDown, kEnter}), cmd::kSelect);
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(menu_.Choice(), 2);
  menu_.Erase();
}

TEST_F(MenuTest, AClickOnTheHelpLineChoosesItsPair) {
  HelpLine line;
  line.Init(TestColors());
  EXPECT_TRUE(line.Add("F1", "Help", 50));
  EXPECT_TRUE(line.Add("F10", "Menu", 0));
  EXPECT_TRUE(line.Add("Alt+G", "Find", 31));
  ASSERT_TRUE(line.Draw());
  EXPECT_EQ(pc_.Text(25, 1, 26), " F1 Help F10 Menu Alt+G Fi");
  EXPECT_EQ(pc_.Attrs(25, 1, 4), "70 74 74 70");
  menu_.SetHelpLine(&line);
  pc::headless::SetWaitHook([&, n = 0]() mutable {
    if (n++) return false;
    // Column 20 falls in "Alt+G", which spans 19 to 23. Find belongs to More, which is not open,
    // yet its choice is taken at once.
    pc_.Click(25, 20);
    return true;
  });
  EXPECT_EQ(menu_.Process(), cmd::kSelect);
  EXPECT_EQ(menu_.Choice(), 31);
  menu_.Erase();
  line.Erase();
  EXPECT_EQ(pc_.Text(25, 1, 5), ".....");
}

TEST(HelpLine, LeavesOutPairsThatDoNotFit) {
  testkit::TestPc pc({.terminalRows = 25});
  HelpLine line;
  line.Init(kShippedColors);
  int added = 0;
  while (line.Add("Alt+X", "Something", 1)) ++added;
  // Each pair takes a blank, 5 for the key, a blank and 9 for the text, 16 in all, so the fifth
  // ends exactly at column 80.
  EXPECT_EQ(added, 80 / 16);
}

TEST(StripHotMark, TakesTheLetterAfterTheFirstAmpersand) {
  struct Case {
    const char* label;
    const char* text;
    int hot;
  };
  const Case cases[] = {
      {"&Copy", "Copy", 0}, {"Re&name", "Rename", 2}, {"Plain", "Plain", -1}, {"A&&B", "A&B", 1}, {"End&", "End&", -1}};
  for (const Case& c : cases) {
    // Starts at 0, so the -1 expected for "Plain" and "End&" must come from the call.
    int hot = 0;
    EXPECT_EQ(StripHotMark(c.label, hot), c.text) << c.label;
    EXPECT_EQ(hot, c.hot) << c.label;
  }
}

}  // namespace
}  // namespace kit
