/*
 * Runs a pick list on a simulated PC and checks the screen cells, the list's state and the command
 * it returns. Most tests set up the PC and a table of item texts, call Init, queue keys or mouse
 * events and only then call Process, which works through that input within the one call until a
 * command ends it. Key bindings live in shared command tables, so the fixture resets them around
 * each test.
 */
#include "kit/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/window_colors.h"
#include "pc/console/headless.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

using testkit::KeyFor;

// Each role set here has an attribute of its own, so the attribute read back from a cell tells
// which role drew it.
ColorSet ListColors() {
  ColorSet c = kShippedColors;
  c[role::kText] = {0x17, 0x17};
  c[role::kSelItem] = {0x70, 0x70};
  c[role::kAltItem] = {0x1E, 0x1E};
  c[role::kAltSelItem] = {0x7E, 0x7E};
  c[role::kMarked] = {0x1F, 0x1F};
  c[role::kHighItem] = {0x1A, 0x1A};
  return c;
}

// Items named by a table; the flag byte of each from a second one.
struct Items {
  std::vector<std::string> names;
  std::vector<uint8_t> flags;
  // The callback keeps a pointer to this object, so the Items must outlive the list and stay in
  // place. Item numbers start at 1; 0 or a number past the names would index outside the vector.
  PickList::TextProvider Provider() const {
    return [this](uint16_t item, ItemPart, std::string& text) {
      text = names[item - 1];
      // Items without a flag count as normal, so Numbered can leave the vector empty.
      return item <= flags.size() ? flags[item - 1] : itemflag::kNormal;
    };
  }
};

Items Numbered(int n) {
  Items items;
  for (int i = 1; i <= n; ++i) items.names.push_back("ITEM" + std::to_string(i));
  return items;
}

// Every test starts from the default keys, with the mouse on.
class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandTables();
    Commands(TableKind::PickList).EnableMouse(true);
  }
  void TearDown() override { ResetCommandTables(); }
};

// Frame 10,5 - 31,10: the inside is columns 11..30, rows 6..9.
constexpr CellRect kFrame{10, 5, 31, 10};

// Flags 0, 1 and 2 give the normal, alternate and high colours. The bar has a colour for each of
// the first two: item 2 is 0x7E under it and 0x1E once the bar has moved to item 1.
TEST_F(PickListTest, DrawsItemsWithTheBarAndTheColourOfTheirFlags) {
  testkit::TestPc pc;
  Items items{{"ONE", "TWO", "A NAME FAR LONGER THAN THE LIST"}, {0, 1, 2}};
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 20, 3, items.Provider());
  list.SetCurrent(2);
  ASSERT_TRUE(list.Draw());
  EXPECT_EQ(pc.Text(6, 11, 20), "ONE                 ");
  EXPECT_EQ(pc.Text(7, 11, 20), "TWO                 ");
  EXPECT_EQ(pc.Text(8, 10, 22), "║A NAME FAR LONGER TH║");
  EXPECT_EQ(pc.Text(9, 11, 20), std::string(20, ' '));
  EXPECT_EQ(pc.Attr(6, 11), 0x17);
  EXPECT_EQ(pc.Attr(7, 30), 0x7E);  // the bar on an item of the other colour
  EXPECT_EQ(pc.Attr(8, 11), 0x1A);
  EXPECT_EQ(pc.Attr(9, 11), 0x17);
  list.SetCurrent(1);
  list.Redraw();
  EXPECT_EQ(pc.Attr(6, 20), 0x70);
  EXPECT_EQ(pc.Attr(7, 11), 0x1E);
}

// Init gets no text provider, as there is no item to ask about. Enter does not end Process here,
// and the current item is 0, meaning none.
TEST_F(PickListTest, AListWithNoItemsShowsNothingAndIgnoresSelect) {
  testkit::TestPc pc;
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 20, 0);
  pc.Keys({key::kDown, key::kEnter, KeyFor('a'), key::kEsc});
  EXPECT_EQ(list.Process(), cmd::kQuit);
  EXPECT_EQ(list.Current(), 0);
  for (int row = 6; row <= 9; ++row) EXPECT_EQ(pc.Text(row, 11, 20), std::string(20, ' ')) << row;
}

// In one column the view starts no later than 10 - 4 + 1 = 7, and the fourth step down reaches
// item 5, one row past the view, which then starts at 2. With 20 / 6 = 3 columns, down adds 3: 1,
// 4, 7, 10. From item 9 it would reach 12 and lands on the last item instead.
TEST_F(PickListTest, KeysMoveTheBarAndTheViewFollows) {
  struct Case {
    std::vector<uint16_t> keys;
    Arrangement arrangement;
    uint16_t current, first;
  };
  using namespace key;
  const Arrangement S = Arrangement::SingleColumn, M = Arrangement::MultiColumn;
  // clang-format off
  // Ten items; one column of four rows, or three columns of six-wide cells.
  const Case cases[] = {
    {{kDown},                      S, 2, 1},
    {{kUp},                        S, 1, 1},
    {{kDown, kDown, kDown, kDown}, S, 5, 2},
    {{kPgDn},                      S, 5, 2},
    {{kPgDn, kPgDn, kPgDn},        S, 10, 7},
    {{kEnd, kUp},                  S, 9, 7},
    {{kEnd, kHome},                S, 1, 1},
    {{kEnd, kDown},                S, 10, 7},
    {{kRight},                     M, 2, 1},
    {{kDown},                      M, 4, 1},
    {{kDown, kDown, kDown, kDown}, M, 10, 1},
    {{kEnd, kLeft, kUp},           M, 6, 1},
    {{kRight, kRight, kDown, kDown, kDown}, M, 10, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    Items items = Numbered(10);
    PickList list;
    list.Init(kFrame, ListColors(), winopt::kFramed, 6, 10, items.Provider(), c.arrangement);
    for (uint16_t k : c.keys) pc.Key(k);
    pc.Key(kEsc);
    EXPECT_EQ(list.Process(), cmd::kQuit);
    EXPECT_EQ(list.Current(), c.current) << c.keys.size() << " keys, arrangement " << int(c.arrangement);
    EXPECT_EQ(list.FirstShown(), c.first) << c.keys.size() << " keys, arrangement " << int(c.arrangement);
  }
}

// Items run across the rows in cells six columns wide. Column 18 is in the second cell, since (18
// - 11) / 6 = 1, and row 7 begins with item 4, which gives item 5.
TEST_F(PickListTest, SeveralColumnsStandSideBySide) {
  testkit::TestPc pc;
  Items items = Numbered(14);
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 6, 14, items.Provider(), Arrangement::MultiColumn);
  ASSERT_TRUE(list.Draw());
  EXPECT_EQ(pc.Text(6, 11, 20), "ITEM1 ITEM2 ITEM3   ");
  EXPECT_EQ(pc.Text(9, 11, 20), "ITEM10ITEM11ITEM12  ");
  EXPECT_EQ(pc.Attrs(6, 16, 2), "70 17");
  EXPECT_EQ(list.ItemAt(18, 7), 5);
  EXPECT_EQ(list.ItemAt(29, 7), 0);  // the columns' leftover
  // Item 14 is in the fifth row and only four fit, so the view moves on by a whole row, to item 4.
  list.SetCurrent(14);
  list.Redraw();
  EXPECT_EQ(pc.Text(9, 11, 12), "ITEM13ITEM14");
  EXPECT_EQ(list.FirstShown(), 4);
}

TEST_F(PickListTest, ProcessEndsOnSelectQuitAndTheProgramsOwnCodes) {
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t command;
  };
  using namespace key;
  // clang-format off
  const Case cases[] = {
    {{kEnter},                   cmd::kSelect},
    {{kEsc},                     cmd::kQuit},
    {{kF2},                      236},
    {{Alt('X')},                 248},
    {{kDown, KeyFor('q'), kF3, kEnter}, cmd::kSelect},   // unbound keys go by
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    Commands(TableKind::PickList).Bind(kF2, 236);
    Commands(TableKind::PickList).Bind(Alt('X'), 248);
    Items items = Numbered(3);
    PickList list;
    list.Init(kFrame, ListColors(), winopt::kFramed, 20, 3, items.Provider());
    for (uint16_t k : c.keys) pc.Key(k);
    EXPECT_EQ(list.Process(), c.command) << c.keys.size() << " keys";
    EXPECT_EQ(list.LastCommand(), c.command);
  }
}

// The down arrow moves the view to items 2 to 5, and the bar, which would be left outside on item
// 1, goes along to 2. A click on the track pages by the four visible rows, from item 1 to 5.
TEST_F(PickListTest, ClicksMoveTheBarSelectScrollOrGoBackToTheCaller) {
  struct Case {
    int col, row;
    uint16_t command;  // what Process returns (Esc follows the click)
    uint16_t current, first;
  };
  // clang-format off
  const Case cases[] = {
    {15, 8,  cmd::kQuit,         3, 1},   // another item: the bar moves there
    {15, 6,  cmd::kSelect,       1, 1},   // the item under the bar: select
    {15, 5,  cmd::kMouseCommand, 1, 1},   // the frame
    {10, 7,  cmd::kMouseCommand, 1, 1},
    {50, 20, cmd::kMouseCommand, 1, 1},   // outside the window
    {31, 9,  cmd::kQuit,         2, 2},   // the down arrow scrolls the view by one row
    {31, 8,  cmd::kQuit,         5, 2},   // the track below the slider: a page
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    Items items = Numbered(10);
    PickList list;
    list.Init(kFrame, ListColors(), winopt::kFramed, 20, 10, items.Provider());
    list.AddScrollBar(Side::Right, 1, 1, kDefaultScrollChars, 0x70, 0x0F);
    // The table gives the column first, but Click takes the row first.
    pc.Click(c.row, c.col);
    pc.Key(key::kEsc);
    EXPECT_EQ(list.Process(), c.command) << c.col << "," << c.row;
    EXPECT_EQ(list.Current(), c.current) << c.col << "," << c.row;
    EXPECT_EQ(list.FirstShown(), c.first) << c.col << "," << c.row;
  }
}

// The two track rows stand for the first and the last item, and a drag beyond either counts as
// that end: row 20 gives item 10, row 1 gives item 1.
TEST_F(PickListTest, DraggingTheSliderMovesTheBarThroughTheList) {
  struct Case {
    int toRow;
    uint16_t current;
  };
  // Rows 6..9 of the right side: arrows at 6 and 9, the track 7..8.
  const Case cases[] = {{8, 10}, {7, 1}, {20, 10}, {1, 1}};
  for (const Case& c : cases) {
    testkit::TestPc pc;
    Items items = Numbered(10);
    PickList list;
    list.Init(kFrame, ListColors(), winopt::kFramed, 20, 10, items.Provider());
    list.AddScrollBar(Side::Right, 1, 1, kDefaultScrollChars, 0x70, 0x0F);
    pc.Press(7, 31);
    pc.MoveMouse(c.toRow, 31);
    pc.Release(c.toRow, 31);
    pc.Key(key::kEsc);
    EXPECT_EQ(list.Process(), cmd::kQuit);
    EXPECT_EQ(list.Current(), c.current) << c.toRow;
  }
}

// Two items fill rows 6 and 7, so the click on row 9 hits no item. No Esc is queued: the quit
// comes from the right button, which leaves the bar on item 1.
TEST_F(PickListTest, AClickBelowTheLastItemAndTheRightButtonDoNoHarm) {
  testkit::TestPc pc;
  Items items = Numbered(2);
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 20, 2, items.Provider());
  pc.Click(9, 15);
  pc.Click(7, 15, 2);
  EXPECT_EQ(list.Process(), cmd::kQuit);
  EXPECT_EQ(list.Current(), 1);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// The mark text takes three cells in front of an item, blank when the item is unmarked. Marks
// exist only for items in range: item 5 of 4 is refused, and shrinking the list to 2 drops the
// marks beyond.
TEST_F(PickListTest, MarkedItemsCarryTheMarkTextAndTheirColour) {
  testkit::TestPc pc;
  Items items = Numbered(4);
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 10, 4, items.Provider());
  list.EnableMarking(" \xFB ");
  EXPECT_TRUE(list.SetMarked(2, true));
  EXPECT_TRUE(list.ToggleMark(3));
  EXPECT_FALSE(list.SetMarked(5, true));
  EXPECT_EQ(list.MarkedCount(), 2);
  ASSERT_TRUE(list.Draw());
  EXPECT_EQ(pc.Text(6, 11, 10), "   ITEM1  ");
  EXPECT_EQ(pc.Text(7, 11, 10), " √ ITEM2  ");
  EXPECT_EQ(pc.Attr(7, 12), 0x1F);
  EXPECT_EQ(pc.Attr(6, 12), 0x70);
  list.MarkAll(true);
  EXPECT_EQ(list.MarkedCount(), 4);
  list.SetItemCount(2);
  EXPECT_EQ(list.MarkedCount(), 2);
  list.MarkAll(false);
  EXPECT_EQ(list.MarkedCount(), 0);
}

// The search begins after the current item and wraps round: from item 1, "a" finds 5, and a third
// "b" comes back to 2. Letter case and a leading blank are ignored, and without a match the bar
// stays.
TEST_F(PickListTest, ATypedCharacterFindsTheNextItemThatBeginsWithIt) {
  struct Case {
    const char* typed;
    bool search;
    uint16_t current;
  };
  // clang-format off
  const Case cases[] = {
    {"b",   true,  2}, {"bb",  true,  4}, {"bbb", true,  2}, {"B",  true, 2},
    {"a",   true,  5}, {"z",   true,  1}, {"c",   true,  3}, {"b", false, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    testkit::TestPc pc;
    Items items{{"apple", "Banana", " cherry", "blueberry", "Avocado"}, {}};
    PickList list;
    list.Init(kFrame, ListColors(), winopt::kFramed, 20, 5, items.Provider());
    list.SetSearch(c.search);
    pc.Type(c.typed);
    pc.Key(key::kEsc);
    list.Process();
    EXPECT_EQ(list.Current(), c.current) << c.typed << " search " << c.search;
  }
}

// The first 1 is heard without a move. Up on the first item and down on the last add nothing, so
// the rest is 2, 3 and 1.
TEST_F(PickListTest, TheChangeHandlerHearsOfEveryNewCurrentItem) {
  testkit::TestPc pc;
  Items items = Numbered(3);
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 20, 3, items.Provider());
  std::vector<uint16_t> seen;
  list.SetChangeHandler([&] { seen.push_back(list.Current()); });
  pc.Keys({key::kUp, key::kDown, key::kDown, key::kDown, key::kHome, key::kEsc});
  list.Process();
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 3, 1}));
}

// Thirty columns of text in a window of 20 leave 30 - 20 = 10 to scroll, which is where the twelve
// further steps stop.
TEST_F(PickListTest, LinesWiderThanOneColumnScrollSideways) {
  testkit::TestPc pc;
  Items items{{"0123456789ABCDEFGHIJKLMNOPQRST"}, {}};
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 30, 1, items.Provider());
  list.AddScrollBar(Side::Bottom, 1, 1, kDefaultScrollChars, 0x70, 0x0F);
  pc.Keys({key::kRight, key::kRight, key::kRight, key::kEsc});
  list.Process();
  EXPECT_EQ(list.ColumnOffset(), 3);
  EXPECT_EQ(pc.Text(6, 11, 20), "3456789ABCDEFGHIJKLM");
  for (int i = 0; i < 12; ++i) pc.Key(key::kRight);
  pc.Key(key::kEsc);
  list.Process();
  EXPECT_EQ(list.ColumnOffset(), 10);
  EXPECT_EQ(pc.Text(6, 11, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(pc.Text(10, 29, 2), "■►");
}

TEST_F(PickListTest, ErrorsGoThroughTheErrorRoutineOrBeep) {
  testkit::TestPc pc;
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed, 20, 0);
  int bells = pc::headless::BellCount();
  EXPECT_FALSE(list.ReportError(15, "Invalid drive"));
  EXPECT_EQ(pc::headless::BellCount(), bells + 1);
  std::string said;
  list.SetErrorRoutine([&](uint16_t code, std::string_view text) {
    said = std::to_string(code) + " " + std::string(text);
    return true;
  });
  EXPECT_TRUE(list.ReportError(21, "Drive not ready"));
  EXPECT_EQ(said, "21 Drive not ready");
}

// All ten items fit the ten inner rows at first. Resize takes the outer size, so 4 rows remain
// inside and the view must start at 9 - 4 + 1 = 6.
TEST_F(PickListTest, ShrinkingTheWindowKeepsTheBarInView) {
  testkit::TestPc pc;
  Items items = Numbered(10);
  PickList list;
  list.Init({10, 5, 31, 16}, ListColors(), winopt::kFramed, 20, 10, items.Provider());
  list.SetCurrent(9);
  ASSERT_TRUE(list.Draw());
  EXPECT_EQ(list.FirstShown(), 1);
  list.Resize(22, 6);
  EXPECT_EQ(list.FirstShown(), 6);
  EXPECT_EQ(pc.Text(9, 11, 5), "ITEM9");
  EXPECT_EQ(pc.Attr(9, 11), 0x70);
}

TEST_F(PickListTest, AListThatCannotSaveWhatItCoversEndsWithQuit) {
  testkit::TestPc pc;
  Items items = Numbered(3);
  PickList list;
  list.Init(kFrame, ListColors(), winopt::kFramed | winopt::kSaveUnder, 20, 3, items.Provider());
  std::vector<uint16_t> codes;
  list.SetErrorRoutine([&](uint16_t code, std::string_view) {
    codes.push_back(code);
    return false;
  });
  // Holding the largest free block leaves no room to save the covered cells, so Process reports
  // once and quits without drawing. Enter is queued only after the block is freed, and the same
  // list then runs normally.
  uint32_t all = pc::MaxAvail();
  pc::FarPtr hog = pc::GetMem(all);
  EXPECT_EQ(list.Process(), cmd::kQuit);
  EXPECT_EQ(codes, (std::vector<uint16_t>{8}));
  EXPECT_EQ(pc.Text(6, 11, 4), "    ");
  pc::FreeMem(hog, all);
  pc.Key(key::kEnter);
  EXPECT_EQ(list.Process(), cmd::kSelect);
  EXPECT_EQ(pc.Text(6, 11, 5), "ITEM1");
}

}  // namespace
}  // namespace kit
