#include "kit/input.h"

#include <gtest/gtest.h>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/mouse/mouse.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

TEST(KeyOrButton, EachButtonGivesItsCodeAtThePointer) {
  struct Case {
    uint8_t button;
    uint16_t code;
  };
  const Case cases[] = {{pc::button::kLeft, key::kMouseLeft},
                        {pc::button::kRight, key::kMouseRight},
                        {pc::button::kMiddle, key::kMouseMiddle}};
  for (const Case& c : cases) {
    testkit::TestPc pc;
    pc.Click(19, 30, c.button);
    EXPECT_EQ(ReadKeyOrButton(), c.code) << int(c.button);
    EXPECT_EQ(MouseRow(), 19);
    EXPECT_EQ(MouseCol(), 30);
    EXPECT_TRUE(MouseInside(25, 19, 33, 19));
    EXPECT_FALSE(MouseInside(31, 19, 33, 19));
    EXPECT_FALSE(MouseInside(25, 18, 33, 18));
  }
}

TEST(KeyOrButton, BothButtonsTogetherGiveTheirOwnCode) {
  testkit::TestPc pc;
  pc.Press(5, 5, pc::button::kLeft);
  pc.Press(5, 5, pc::button::kRight);
  pc.Release(5, 5, pc::button::kRight);
  pc.Release(5, 5, pc::button::kLeft);
  pc.Key(key::kEnter);
  // The left button alone is held until the right one comes down.
  EXPECT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  uint16_t code = key::kMouseLeft;
  for (int i = 0; i < 5 && code == key::kMouseLeft; ++i) code = ReadKeyOrButton();
  EXPECT_EQ(code, key::kMouseBoth);
  while (code != key::kEnter) {
    code = ReadKeyOrButton();
    ASSERT_TRUE(code == key::kMouseBoth || code == key::kMouseLeft || code == key::kEnter) << std::hex << code;
  }
}

TEST(KeyOrButton, AHeldButtonRepeatsItsCodeUntilReleased) {
  testkit::TestPc pc;
  pc.Press(3, 4);
  EXPECT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  EXPECT_EQ(ReadKeyOrButton(), key::kMouseLeft);
  pc.Release(3, 4);
  pc.Type("k");
  EXPECT_EQ(ReadKeyOrButton(), testkit::KeyFor('k'));
}

TEST(KeyOrButton, KeysComeThroughUnchanged) {
  testkit::TestPc pc;
  pc.Keys({key::kEsc, key::kF7, key::Alt('Y'), 0x1A1B});
  EXPECT_EQ(ReadKeyOrButton(), key::kEsc);
  EXPECT_EQ(ReadKeyOrButton(), key::kF7);
  EXPECT_EQ(ReadKeyOrButton(), key::Alt('Y'));
  EXPECT_EQ(ReadKeyOrButton(), 0x1A1B);
}

TEST(KeyOrButton, FlushingTheMouseQueueDropsPendingClicks) {
  testkit::TestPc pc;
  pc.Click(2, 2);
  pc.Type("z");
  // Each wait takes one scripted event.
  pc::WaitForInput(0);  // the press
  ASSERT_TRUE(KeyOrButtonPressed());
  pc::WaitForInput(0);  // the release
  FlushMouseQueue();
  EXPECT_EQ(ReadKeyOrButton(), testkit::KeyFor('z'));
}

// A button still down from a click that was acted on, and then a key: the
// key comes first, and the button gives nothing more until it is let go and
// pressed again, whether the flush or a key ended the wait for it.
TEST(KeyOrButton, AButtonHeldOverFromAnActedOnClickGivesNoMoreCodes) {
  for (bool keyEndsTheWait : {false, true}) {
    testkit::TestPc pc;
    pc.Press(6, 7);
    pc::WaitForInput(0);  // the press arrives and is read as the click
    ASSERT_EQ(ReadKeyOrButton(), key::kMouseLeft);
    pc.Type("k");
    if (keyEndsTheWait) {
      // The release never comes: the key ends the wait, and stays to be read.
      WaitForButtonRelease();
    } else {
      FlushMouseQueue();
    }
    EXPECT_EQ(ReadKeyOrButton(), testkit::KeyFor('k')) << keyEndsTheWait;
    pc.Release(6, 7);
    pc.Click(8, 9, pc::button::kRight);
    EXPECT_EQ(ReadKeyOrButton(), key::kMouseRight) << keyEndsTheWait;
    EXPECT_EQ(MouseRow(), 8);
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
  }
}

TEST(ReadCommand, HelpHandlerTakesF1AndBothButtons) {
  testkit::TestPc pc;
  CommandTable& t = Commands(TableKind::PickList);
  int helped = 0;
  t.SetHelpHandler([&] { ++helped; });
  t.EnableMouse(true);
  pc.Key(key::kF1);
  pc.Press(4, 4, pc::button::kLeft);
  pc.Press(4, 4, pc::button::kRight);
  pc.Release(4, 4, pc::button::kRight);
  pc.Release(4, 4, pc::button::kLeft);
  pc.Key(key::kEnter);
  uint16_t k = 0;
  // The left press alone comes first: clicks for the list while it is held.
  uint16_t command = cmd::kNone;
  while ((command = ReadCommand(t, k)) != cmd::kSelect) ASSERT_EQ(command, cmd::kMouse);
  EXPECT_EQ(helped, 2);
  ResetCommandTables();
}

TEST(ReadCommand, SequencesWaitForTheirSecondKeyAndCharactersPassThrough) {
  testkit::TestPc pc;
  const CommandTable& t = Commands(TableKind::LineEditor);
  pc.Keys({key::Ctrl('Q'), testkit::KeyFor('y'), testkit::KeyFor('a'), key::kF9, key::Ctrl('Q'), key::kF9});
  uint16_t k = 0;
  EXPECT_EQ(ReadCommand(t, k), cmd::kDelEol);
  EXPECT_EQ(ReadCommand(t, k), cmd::kChar);
  EXPECT_EQ(k, testkit::KeyFor('a'));
  EXPECT_EQ(ReadCommand(t, k), cmd::kNone);
  EXPECT_EQ(ReadCommand(t, k), cmd::kNone);  // Ctrl+Q F9 is no sequence
  EXPECT_EQ(k, key::kF9);
}

TEST(ReadCommand, MouseCodesReachOnlyTablesWithTheMouseOn) {
  testkit::TestPc pc;
  CommandTable& t = Commands(TableKind::Menu);
  t.EnableMouse(false);
  pc.Click(3, 3, pc::button::kRight);
  pc.Key(key::kEsc);
  uint16_t k = 0;
  EXPECT_EQ(ReadCommand(t, k), cmd::kQuit);
  EXPECT_EQ(k, key::kEsc);
  ResetCommandTables();
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST(PointerShapes, EachTableShowsItsShapeWhateverLiesBelow) {
  testkit::TestPc pc;
  CommandTable& t = Commands(TableKind::PickList);
  t.SetPointerShapes({0xCE01, 0xCE12, 0xCE1D});
  ShowMouse();
  pc.MoveMouse(5, 10);
  pc::WaitForInput(0);
  struct Case {
    PointerUse use;
    uint16_t cell;
  };
  for (const Case& c :
       {Case{PointerUse::Normal, 0xCE01}, Case{PointerUse::Move, 0xCE12}, Case{PointerUse::Resize, 0xCE1D}}) {
    ShowPointerShape(t, c.use);
    EXPECT_EQ(pc::headless::ShownCell(4, 9), c.cell) << int(c.use);
  }
  ResetCommandTables();
}

}  // namespace
}  // namespace kit
