#include "ovr/menu_module.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/command_registry.h"
#include "core/menu_choices.h"
#include "kit/menu.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

class MenuModule : public ::testing::Test {
 protected:
  MenuModule() : pc_({.terminalRows = 25}), saved_(Config()) { Config() = shipped::Build(); }
  ~MenuModule() override { Config() = saved_; }

  testkit::TestPc pc_;
  ConfigBlock saved_;
};

// Every number the menu's dispatch knows has an item with a title.
TEST_F(MenuModule, GivesEveryChoiceAnItemWithALabel) {
  kit::Menu menu;
  ASSERT_EQ(BuildMenu(menu, Config().Colors, pane::kFile), 0);
  const int dispatched[] = {1,  2,  3,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 19, 21, 22, 26, 28, 29,
                            30, 31, 32, 33, 34, 36, 37, 38, 40, 41, 42, 43, 47, 48, 49, 50, 51, 52, 57};
  for (int choice : dispatched) {
    const kit::MenuItem* item = menu.FindChoice(uint16_t(choice));
    ASSERT_NE(item, nullptr) << choice;
    EXPECT_GE(item->label.size(), 3u) << choice;
    EXPECT_GE(item->hotPos, 0) << item->label;
  }
  EXPECT_EQ(menu.TitleCount(), 6);
}

// Two items of one list with the same hot letter would make one of them
// unreachable by its letter.
TEST_F(MenuModule, HotLettersAreUniqueInEachList) {
  kit::Menu menu;
  ASSERT_EQ(BuildMenu(menu, Config().Colors, pane::kFile), 0);
  for (int list = 0; list < menu.ListCount(); ++list) {
    std::set<char> letters;
    for (const kit::MenuItem& item : menu.Items(list))
      EXPECT_TRUE(letters.insert(char(toupper(item.label[size_t(item.hotPos)]))).second)
          << item.label << " in list " << list;
  }
}

// Every command of the main screen that has keys is reachable from the
// menu, so a new user finds it there.
TEST_F(MenuModule, EveryCommandWithAMenuLabelHasAnItem) {
  std::set<uint16_t> inMenu;
  for (const MenuChoiceRow& row : MenuChoices()) inMenu.insert(row.command);
  for (const CommandInfo& row : Commands())
    if (!row.menuLabel.empty()) {
      EXPECT_TRUE(inMenu.count(row.code)) << row.name;
    }
}

TEST_F(MenuModule, ShowsTheKeyOfTheSetInForceAndWhatCannotBeChosenHere) {
  struct Case {
    uint8_t keyMode, pane, choice;
    const char* key;
    bool available;
    const char* why;
  };
  // clang-format off
  const Case cases[] = {
    {0, pane::kTree, 8,  "Alt+R",  true,  ""},
    {1, pane::kTree, 8,  "R",      true,  ""},
    {0, pane::kFile, 2,  "F8",     true,  ""},
    {1, pane::kTree, 21, "Ctrl+R", true,  ""},
    {0, pane::kTree, 61, "Ctrl+A", false, "Only in the file pane: Tab takes you there"},
    {0, pane::kFile, 61, "Ctrl+A", true,  ""},
    {0, pane::kTree, 30, "",       true,  ""},
      };
  // clang-format on
  for (const Case& c : cases) {
    Config().KeyMode = c.keyMode;
    kit::Menu menu;
    ASSERT_EQ(BuildMenu(menu, Config().Colors, c.pane), 0);
    const kit::MenuItem* item = menu.FindChoice(c.choice);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->keyText, c.key) << int(c.choice);
    // An item whose command is built later says so until then.
    const MenuChoiceRow* row = FindMenuChoice(c.choice);
    const bool built = StateOf(*row, c.pane).available;
    if (c.available) {
      EXPECT_EQ(item->available, built) << int(c.choice);
    } else {
      EXPECT_FALSE(item->available) << int(c.choice);
      EXPECT_EQ(item->whyNot, c.why) << int(c.choice);
    }
  }
}

// Whatever is not built yet says so, the same way for every item.
TEST_F(MenuModule, ItemsNotBuiltYetSaySo) {
  kit::Menu menu;
  ASSERT_EQ(BuildMenu(menu, Config().Colors, pane::kFile), 0);
  for (const MenuChoiceRow& row : MenuChoices()) {
    const MenuChoiceState state = StateOf(row, pane::kFile);
    const kit::MenuItem* item = menu.FindChoice(row.choice);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->available, state.available) << int(row.choice);
    if (!state.available && state.whyNot.rfind("Only", 0) != 0) {
      EXPECT_EQ(item->whyNot, "Not available in this version yet: " + std::string(DoesOf(row))) << int(row.choice);
    }
  }
}

TEST_F(MenuModule, DrawsTheTitlesAndTheHelpLineOfTheMainScreenKeys) {
  kit::Menu menu;
  ASSERT_EQ(BuildMenu(menu, Config().Colors, pane::kTree), 0);
  kit::HelpLine line;
  ASSERT_EQ(BuildHelpLine(line), 0);
  EXPECT_EQ(line.Count(), 10);
  ASSERT_TRUE(line.Draw());
  ASSERT_TRUE(menu.Draw());
  EXPECT_EQ(pc_.Text(1, 1, 46), " Files  Directory  Tree  Run  Settings  Help  ");
  EXPECT_EQ(pc_.Text(25, 1, 80), " F1 Help F2 Edit F3 Run F4 Attr F5 DOS F6 Zoom F7 View F8 Del F9 Apps F10 Menu  ");
  // The pack's menu colours of the shipped set: black on grey, hot keys blue.
  EXPECT_EQ(pc_.Attrs(25, 1, 4), "70 71 71 70");
  menu.Erase();
  line.Erase();
}

}  // namespace
}  // namespace kvn::ovr
