/*
 * Checks the help in two parts: the block of topics as data, and the window that shows it. The
 * data tests load a block and look topics up by name, comparing the texts with the command
 * registry and the menu choices. The window tests share a fixture that sets up a simulated PC with
 * the shipped settings, then feed the help one scripted step per wait for input. A step first
 * inspects the screen the previous input produced, then sends the next key or mouse action.
 */
#include "settings/help_index.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/command_registry.h"
#include "core/menu_choices.h"
#include "kit/command_table.h"
#include "kit/help_data.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using namespace kit::key;

// A failed load is reported without stopping the caller, since the fatal ASSERT macros cannot be
// used in a function that returns a value.
kit::HelpData Shipped() {
  kit::HelpData data;
  EXPECT_TRUE(data.Load(HelpData()));
  return data;
}

TEST(HelpData, TheShippedBlockHoldsATopicForEveryCommandAndItem) {
  const kit::HelpData data = Shipped();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(HelpData().data()), 4), "OPH1");
  std::set<std::string_view> topics;
  // Commands may share a topic; the set reduces the names to one check each.
  for (const CommandInfo& row : Commands())
    if (!row.helpTopic.empty()) topics.insert(row.helpTopic);
  for (const MenuChoiceRow& row : MenuChoices()) topics.insert(TopicOf(row));
  for (std::string_view topic : topics) {
    const int t = data.Find(topic);
    // Topics are numbered from 1, so 0 means the name was not found.
    EXPECT_NE(t, 0) << topic;
    EXPECT_GT(data.Text(t).size(), 40u) << topic;
  }
  for (std::string_view wanted : {"The panes", "Marking files", "The pull-down menu", "The info panel",
                                  "The machine: drives and names", "Keys of the main screen"})
    EXPECT_NE(data.Find(wanted), 0) << wanted;
}

// A command's topic names its keys, so the help cannot say other keys than
// the registry binds.
TEST(HelpData, EachCommandsTopicAndTheKeyListNameItsKeys) {
  const kit::HelpData data = Shipped();
  const std::string_view keyList = data.Text(data.Find("Keys of the main screen"));
  for (const CommandInfo& row : Commands()) {
    // Only the first ALT key of a command is looked for; commands with no topic or no ALT key, and
    // pack-owned ones, are passed over.
    if (row.helpTopic.empty() || row.altKeys.count == 0 || row.PackOwned()) continue;
    const std::string alt = KeyName(row.altKeys.keys[0]);
    EXPECT_NE(keyList.find(alt), std::string_view::npos) << row.name << " " << alt;
    // A command without a menu label has to appear in the key list only.
    if (row.menuLabel.empty()) continue;
    const std::string_view text = data.Text(data.Find(row.helpTopic));
    EXPECT_NE(text.find(alt), std::string_view::npos) << row.name << " " << alt << " in " << row.helpTopic;
  }
}

TEST(HelpData, ReadsTopicsFromTheSourceTextAndRefusesBrokenBlocks) {
  struct Case {
    std::string_view source;
    int topics;
    const char* lastName;
    const char* lastText;
  };
  static constexpr std::string_view kTwo = "ignored\n@One\nfirst\n\n@Two\nsecond\nline\n";
  static constexpr auto kTwoBlock = kit::help_block::Build<kit::help_block::BlockSize(kTwo)>(kTwo);
  kit::HelpData data;
  ASSERT_TRUE(data.Load(kTwoBlock));
  EXPECT_EQ(data.TopicCount(), 2);
  // The newline just before the next "@" line is dropped: "first\n\n" keeps one newline, and
  // "second\nline\n" below keeps none at its end.
  EXPECT_EQ(data.Text(1), "first\n");
  EXPECT_EQ(data.Name(2), "Two");
  EXPECT_EQ(data.Text(2), "second\nline");
  // Cut anywhere, the block is refused rather than read past its end.
  for (size_t cut = 0; cut < kTwoBlock.size(); ++cut)
    EXPECT_FALSE(data.Load(std::span(kTwoBlock.data(), cut)) && data.TopicCount() == 2) << cut;
  std::array<uint8_t, kTwoBlock.size()> other = kTwoBlock;
  // Changes the signature's last character while the rest of the block stays intact, so the
  // signature alone causes the refusal.
  other[3] = '2';
  EXPECT_FALSE(data.Load(other));
  EXPECT_EQ(data.TopicCount(), 0);
}

class HelpIndexTest : public ::testing::Test {
 protected:
  HelpIndexTest() : pc_({.terminalRows = 25}), saved_(Config()) {
    Config() = shipped::Build();
    kit::ResetCommandTables();
    kit::Commands(kit::TableKind::Help).EnableMouse(true);
    // The dots give the background a known pattern, which shows whether closing the help puts the
    // screen back.
    for (int row = 1; row <= 25; ++row) kit::FillCells(row, 1, 80, '.', 0x07);
  }
  ~HelpIndexTest() override {
    // The hook refers to local variables of Run that no longer exist once Run has returned, so it
    // must not stay installed.
    pc::headless::SetWaitHook({});
    kit::ResetCommandTables();
    Config() = saved_;
  }

  // Runs the help; `steps` are taken one a wait, each seeing the screen.
  void Run(std::vector<std::function<void()>> steps) {
    size_t next = 0;
    pc::headless::SetWaitHook([&] {
      if (next == steps.size()) return false;
      steps[next++]();
      return true;
    });
    HelpIndex();
    // Catches a help that closes early, which would otherwise skip the expectations in the
    // remaining steps unnoticed.
    EXPECT_EQ(next, steps.size());
  }

  testkit::TestPc pc_;
  ConfigBlock saved_;
};

TEST_F(HelpIndexTest, OpensAtTheIndexGoesIntoATopicAndBackAndClosesWithEsc) {
  const std::string before = pc_.Screen();
  Run({[&] {
         // The shipped place (5,5)-(76,20), the header, the first topic under the bar.
         EXPECT_EQ(pc_.Text(5, 5, 1), "╔");
         // Text takes the row first, then the column; the window's place is given column first.
         EXPECT_EQ(pc_.Text(20, 75, 1), "═");
         EXPECT_NE(pc_.Row(5).find(" Kestravolin Help Index "), std::string::npos);
         EXPECT_EQ(pc_.Text(6, 6, 17), " Getting started ");
         EXPECT_EQ(pc_.Attr(6, 6), PairAttr(20));
         EXPECT_EQ(pc_.Text(5, 75, 1), "↑");
         EXPECT_EQ(pc_.Text(20, 76, 1), "≡");
         pc_.Key(kEnter);
       },
       [&] {
         EXPECT_EQ(pc_.Text(6, 6, 12), " Kestravolin");
         // More below: the indicators say so.
         EXPECT_NE(pc_.Row(20).find("↓ for more"), std::string::npos);
         EXPECT_NE(pc_.Row(20).find(" PgDn for more "), std::string::npos);
         pc_.Key(kPgDn);
       },
       [&] {
         EXPECT_NE(pc_.Row(20).find("↑"), std::string::npos);
         EXPECT_NE(pc_.Row(20).find("PgUp"), std::string::npos);
         pc_.Key(kEsc);
       },
       [&] {
         EXPECT_EQ(pc_.Text(6, 6, 17), " Getting started ");
         pc_.Key(kDown);
       },
       [&] {
         EXPECT_EQ(pc_.Text(7, 6, 25), " Keys of the main screen ");
         pc_.Key(kEsc);
       }});
  EXPECT_EQ(pc_.Screen(), before);
}

TEST_F(HelpIndexTest, TheRightButtonInATopicEndsTheHelp) {
  // The script has no step for a return to the index: the one click must close both topic and
  // index.
  Run({[&] { pc_.Key(kEnter); }, [&] { pc_.Click(10, 10, 2); }});
  EXPECT_EQ(pc_.Text(6, 6, 5), ".....");
}

TEST_F(HelpIndexTest, MovingTheWindowIsKeptForTheNextTimeAndStaysOnTheScreen) {
  Run({[&] {
         // The drag goes 2 rows down and 3 columns right, so columns 5-76 become 8-79 and rows
         // 5-20 become 7-22.
         pc_.Press(5, 30);
         pc_.MoveMouse(7, 33);
         pc_.Release(7, 33);
       },
       [&] { pc_.Key(kEsc); }});
  EXPECT_EQ(Config().HelpWindow.x1, 8);
  EXPECT_EQ(Config().HelpWindow.y1, 7);
  EXPECT_EQ(Config().HelpWindow.x2, 79);
  EXPECT_EQ(Config().HelpWindow.y2, 22);
  // Dragged far off to the bottom right, it stops at the limits.
  Run({[&] {
         EXPECT_EQ(pc_.Text(7, 8, 1), "╔");
         pc_.Press(7, 30);
         pc_.MoveMouse(25, 80);
         pc_.Release(25, 80);
       },
       [&] { pc_.Key(kEsc); }});
  // The right edge was already at its limit of 79; the bottom edge moves one row, from 22 to 23,
  // though the mouse went down 18.
  EXPECT_EQ(Config().HelpWindow.x2, 79);
  EXPECT_EQ(Config().HelpWindow.y2, 23);
}

TEST_F(HelpIndexTest, TheZoomItemEnlargesAndRestoresTheWindowAndChangesItsArrow) {
  Run({[&] { pc_.Click(5, 75); },
       [&] {
         EXPECT_EQ(pc_.Text(3, 2, 1), "╔");
         EXPECT_EQ(pc_.Text(3, 78, 1), "↕");
         pc_.Click(3, 78);
       },
       [&] {
         EXPECT_EQ(pc_.Text(5, 5, 1), "╔");
         EXPECT_EQ(pc_.Text(5, 75, 1), "↑");
         pc_.Key(kEsc);
       }});
}

}  // namespace
}  // namespace kvn
