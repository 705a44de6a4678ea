#include "main/pull_down.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/menu_choices.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "kit/help_line.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "main/command_handlers.h"
#include "main/command_loop.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/console/headless.h"
#include "pc/mouse/mouse.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using namespace kit::key;

// The menu module lives in KVN.OVR; these stand in for it: every item
// under its title, in the order of the item table, and two keys on the
// help line. The codes they fail with are the tests'.
int gMenuFailure = 0, gHelpLineFailure = 0;

// A nonzero gMenuFailure is returned before the menu is touched, which ShowPullDownMenu takes as a
// failed build. Titles go in before the items because an item names its list by the number of its
// title.
int TestBuildMenu(kit::Menu& menu, const kit::ColorSet& colors, uint8_t activePane) {
  if (gMenuFailure) return gMenuFailure;
  menu.Init(colors);
  for (std::string_view title : kMenuTitles) menu.AddTitle(title);
  for (const MenuChoiceRow& row : MenuChoices()) {
    const int list = int(row.title);
    const int item = menu.AddItem(list, LabelOf(row), "", row.choice, DoesOf(row));
    MenuChoiceState state = StateOf(row, activePane);
    // The item stays in its list with the reason it cannot be chosen. StateOf is also what
    // RunMenuChoice asks, so the menu and the dispatch agree on what is available.
    if (!state.available) menu.SetUnavailable(list, item, state.whyNot);
  }
  // On 25 rows this is row 24, which leaves row 25 to the help line.
  menu.SetHelpRow(kit::ScreenHeight() - 1);
  return 0;
}

// The last argument of Add is a choice number: 37 is the zoom that the table of cases below runs.
int TestBuildHelpLine(kit::HelpLine& line) {
  if (gHelpLineFailure) return gHelpLineFailure;
  line.Init(Config().Colors);
  line.Add("F1", "Help", 50);
  line.Add("F6", "Zoom", 37);
  return 0;
}

// The program runner's first word of a command line, as KVN.OVR gives it.
std::string TestFirstWord(std::string_view text, int number) {
  size_t at = text.find_first_not_of(' ');
  if (number != 1 || at == std::string_view::npos) return {};
  return std::string(text.substr(at, text.find(' ', at) - at));
}

OverlaidEntries MenuModuleStandIn() {
  OverlaidEntries e{};
  e.FirstWord = &TestFirstWord;
  e.BuildMenu = &TestBuildMenu;
  e.BuildHelpLine = &TestBuildHelpLine;
  // The tall screen as the operations module switches it.
  e.ToggleScreenHeight = [] { kit::SelectFont8x8(kit::ScreenHeight() == 25); };
  return e;
}
const OverlaidEntries kStandIn = MenuModuleStandIn();

class PullDown : public kvn::testing::MainScreenTest {
 protected:
  explicit PullDown(int rows = 25, bool tallStored = false) : MainScreenTest({.terminalRows = rows}) {
    Config().TallScreen = tallStored ? 1 : 0;
    gMenuFailure = gHelpLineFailure = 0;
    pc_.MakeHostDir('C', "one/two");
    pc_.WriteHostFile('C', "A.TXT", "a");
    pc_.WriteHostFile('C', "B.TXT", "bb");
    ShowMainScreen();
    UseOverlaidEntries(&kStandIn);
    pc::headless::SetWaitHook([] { return false; });
  }
  ~PullDown() override { SetActivePane(ActivePane::Tree); }

  // The file pane listing the root, as Enter on the tree's root leaves it.
  void ListRootInFilePane() {
    FilePane()->SetMask("C:\\*.*");
    FilePane()->Read();
    FilePane()->Draw();
    SetActivePane(ActivePane::File);
  }
};

// What each item does, for the pane that is active.
TEST_F(PullDown, EveryChoiceReachesItsOperationForTheActivePane) {
  // `done` runs after the choice and looks at its effect; `fromFile` selects the pane the choice
  // is made from.
  struct Case {
    uint8_t choice;
    bool fromFile;
    const char* what;
    std::function<bool()> done;
  };
  // The list style choices change these settings, so the values are kept both to compare with and
  // to put back before each case.
  const uint8_t briefList = Config().BriefList, treeLines = Config().TreeLines;
  const Case cases[] = {
      {32, true, "list style of the file pane", [&] { return Config().BriefList != briefList; }},
      {32, false, "list style of the tree", [&] { return Config().TreeLines != treeLines; }},
      {37, true, "zoom of the file pane", [] { return FilePane()->Zoomed() && !TreePane()->Zoomed(); }},
      {37, false, "zoom of the tree", [] { return TreePane()->Zoomed() && !FilePane()->Zoomed(); }},
      {60, true, "leave", [] { return Main().QuitRequested; }},
      {60, false, "leave", [] { return Main().QuitRequested; }},
      {61, true, "mark all", [] { return FilePane()->MarkedCount() == 2; }},
      {61, false, "mark all is the file pane's", [] { return FilePane()->MarkedCount() == 0; }},
      {65, true, "mark one", [] { return FilePane()->MarkedCount() == 1; }},
      {99, true, "no such item", [] { return !Main().QuitRequested; }},
  };
  // Each case starts from the same state: nothing zoomed or marked, the shipped list styles and no
  // request to quit. Without this, a zoom left by one case would be undone by the next, and the
  // quit of choice 60 would fail choice 99.
  for (const Case& c : cases) {
    ListRootInFilePane();
    if (FilePane()->Zoomed()) FilePane()->ToggleZoom();
    if (TreePane()->Zoomed()) TreePane()->ToggleZoom();
    FilePane()->MarkAll(false);
    // Makes the last entry current, so that marking one (65) has a file to mark.
    FilePane()->SetCurrent(FilePane()->ItemCount());
    Main().QuitRequested = false;
    Config().BriefList = briefList;
    Config().TreeLines = treeLines;
    // The current pane and the argument must name the same pane, as they do when ShowPullDownMenu
    // derives one from the other.
    SetActivePane(c.fromFile ? ActivePane::File : ActivePane::Tree);
    RunMenuChoice(c.choice, c.fromFile ? pane::kFile : pane::kTree);
    EXPECT_TRUE(c.done()) << int(c.choice) << ": " << c.what;
  }
}

// An item whose command is not built yet runs nothing, whatever it is.
TEST_F(PullDown, AnItemNotAvailableRunsNothing) {
  ListRootInFilePane();
  FilePane()->Redraw();
  for (const MenuChoiceRow& row : MenuChoices()) {
    if (StateOf(row, pane::kFile).available) continue;
    const std::string before = pc_.Screen();
    RunMenuChoice(row.choice, pane::kFile);
    EXPECT_EQ(pc_.Screen(), before) << int(row.choice);
    // A command that ran and asked for a key would starve here, since none is queued.
    EXPECT_EQ(pc::headless::StarvedWaits(), 0) << int(row.choice);
  }
}

// The directory is made after the tree was first read, so the count can grow by one only if the
// read happens inside the call and not at the tree's next turn.
TEST_F(PullDown, RescanFromTheFilePaneReadsTheTreeAtOnce) {
  ListRootInFilePane();
  pc_.MakeHostDir('C', "three");
  const int before = TreePane()->Tree().EntryCount();
  RunMenuChoice(21, pane::kFile);
  EXPECT_EQ(TreePane()->Tree().EntryCount(), before + 1);
  // The message takes 19 columns and is still on the bottom row when the call returns.
  EXPECT_EQ(pc_.Text(25, 1, 19), " Scanning drive C:\\");
}

// The menu and its help line are gone before the chosen item runs, and
// the screen is as it was.
TEST_F(PullDown, F10ChoosesAnItemWithTheMenuTakenDownFirst) {
  const std::string before = pc_.Screen();
  bool pointer = pc::MouseVisible();
  // Files is the first title; Exit is its last item.
  pc_.Keys({kEnd, kEnter});
  ShowPullDownMenu();
  EXPECT_TRUE(Main().QuitRequested);
  // Exit just sets the quit flag, so a difference here would come from the menu or help line not
  // being erased.
  EXPECT_EQ(pc_.Screen(), before);
  EXPECT_EQ(pc::MouseVisible(), pointer);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

TEST_F(PullDown, EscapeRunsNothingAndKeepsThePointer) {
  const std::string before = pc_.Screen();
  bool pointer = pc::MouseVisible();
  std::string shown;
  // Runs when the menu first waits for input, so `shown` holds the open menu. Both Escs are queued
  // at once because later waits get nothing from the hook.
  pc::headless::SetWaitHook([&] {
    if (shown.empty()) {
      shown = pc_.Screen();
      pc_.Keys({kEsc, kEsc});
      return true;
    }
    return false;
  });
  ShowPullDownMenu();
  EXPECT_EQ(shown.substr(0, 7), " Files ");
  EXPECT_NE(shown.find("F1 Help F6 Zoom"), std::string::npos);
  EXPECT_FALSE(Main().QuitRequested);
  EXPECT_EQ(pc_.Screen(), before);
  EXPECT_EQ(pc::MouseVisible(), pointer);
}

// Code 5 stops at the menu; the second case passes the menu with 0 and stops at the help line with
// 3. Either way ShowPullDownMenu returns before the menu is processed, so x only answers the
// message.
TEST_F(PullDown, AMenuThatCannotBeBuiltSaysSoAndTakesOneKey) {
  struct Case {
    int menu, helpLine;
    const char* message;
  };
  const Case cases[] = {
      {5, 0, " Error initializing menu: 5 press key or mouse... "},
      {0, 3, " Error initializing help line menu: 3 press key or mouse... "},
  };
  for (const Case& c : cases) {
    gMenuFailure = c.menu;
    gHelpLineFailure = c.helpLine;
    pc_.Keys({testkit::KeyFor('x'), testkit::KeyFor('y')});
    ShowPullDownMenu();
    const std::string message = c.message;
    EXPECT_EQ(pc_.RowBytes(25).substr(0, message.size()), message);
    EXPECT_EQ(pc_.Attr(25, 1), 0x4E);
    // The second key is still there for whoever reads next.
    EXPECT_EQ(kit::ReadKeyOnly(), testkit::KeyFor('y'));
    EXPECT_FALSE(Main().QuitRequested);
  }
}

// A click on the file pane's APP and X items, or on the title rows from
// either pane, opens what it stands for: the applications menu, the run
// of the file under the bar with its line to edit, the pull-down menu.
TEST_F(PullDown, TheFrameItemsAndTheTitleRowsOpenWhatTheyStandFor) {
  pc_.WriteHostFile('C', "GO.BAT", "@echo off\r\n");
  struct Case {
    const char* what;
    bool fromFile;
    int row, col;
    const char* shown;  // somewhere on the screen at the first wait
    int escapes;        // that take it down again
  };
  // The file pane's bottom frame is row 22 from column 34.
  const Case cases[] = {
      {"APP", true, 22, 34 + 7, " User Applications ", 1},
      {"X", true, 22, 34 + 10, " <ENTER> to run: C:\\GO.BAT", 1},
      {"title row 1 from the file pane", true, 1, 10, "F1 Help F6 Zoom", 2},
      {"title row 2 from the tree", false, 2, 70, "F1 Help F6 Zoom", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRootInFilePane();
    uint16_t go = 0;
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
      if (FilePane()->Entry(i).Name() == "GO.BAT") go = i;
    ASSERT_NE(go, 0);
    FilePane()->SetCurrent(go);
    SetActivePane(c.fromFile ? ActivePane::File : ActivePane::Tree);
    SelectPane(CurrentPane());
    std::string shown;
    pc::headless::SetWaitHook([&] {
      if (!shown.empty()) return false;
      shown = pc_.Screen();
      for (int i = 0; i < c.escapes; ++i) pc_.Key(kEsc);
      return true;
    });
    pc_.Click(c.row, c.col);
    const uint16_t code = c.fromFile ? FilePane()->Process() : TreePane()->Process();
    ASSERT_EQ(code, kit::cmd::kMouseCommand);
    DispatchCommand(code, c.fromFile ? pane::kFile : pane::kTree);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    EXPECT_FALSE(Main().QuitRequested);
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
    pc::headless::SetWaitHook([] { return false; });
  }
}

// The tall screen stored, but a terminal of 25 rows: the screen and the
// menu keep to 25 rows.
class PullDownOnA25RowTerminal : public PullDown {
 protected:
  // Stores the tall screen, so PrepareMainScreen asks for the 8x8 font although the terminal has
  // no rows for it.
  PullDownOnA25RowTerminal() : PullDown(25, true) {}
};

TEST_F(PullDownOnA25RowTerminal, TheMenuKeepsToTheRowsThereAre) {
  EXPECT_EQ(kit::ScreenHeight(), 25);
  std::string shown;
  pc::headless::SetWaitHook([&] {
    if (!shown.empty()) return false;
    shown = pc_.Screen();
    pc_.Keys({kEsc, kEsc});
    return true;
  });
  ShowPullDownMenu();
  EXPECT_NE(shown.find(" Files "), std::string::npos);
  EXPECT_EQ(pc_.Row(25).find("F1 Help"), std::string::npos);  // gone again
  // The search starts before the last character to pass over a final newline, and so finds the one
  // that begins the last row. In "A\nB\n" it starts at B and cuts from the newline before it.
  EXPECT_NE(shown.substr(shown.rfind('\n', shown.size() - 2)).find("F1 Help"), std::string::npos);
}

// Starts at 25 rows with the tall screen off, on a terminal with room to grow.
class TallTerminal : public PullDown {
 protected:
  TallTerminal() : PullDown(50) {}
};

// The panes follow the new height, and the screen around them is drawn anew.
TEST_F(TallTerminal, TheScreenHeightCommandRedrawsThePanesAtTheNewHeight) {
  const int treeBottom = TreePane()->Frame().y2;
  DispatchCommand(command::kScreenHeight, pane::kTree);
  ASSERT_GT(kit::ScreenHeight(), 25);
  // The bottom moves by the rows gained: from 22 it goes to 22 + 50 - 25 = 47 on 50 rows.
  EXPECT_EQ(TreePane()->Frame().y2, treeBottom + kit::ScreenHeight() - 25);
  EXPECT_TRUE(TreePane()->OnScreen());
  EXPECT_EQ(pc_.Text(TreePane()->Frame().y2, TreePane()->Frame().x2, 1), "≡");
  EXPECT_EQ(pc_.Text(1, 1, 5), "▌ALT▐");
  DispatchCommand(command::kScreenHeight, pane::kTree);
  EXPECT_EQ(kit::ScreenHeight(), 25);
  EXPECT_EQ(TreePane()->Frame().y2, treeBottom);
}

}  // namespace
}  // namespace kvn
