/*
 * Checks the command tables and the key codes they hold: replacing and removing bindings, default
 * keys, two-key sequences and the way back from a command to its key. The tables outlive a single
 * test, so a binding made in one would still be there in the next; the fixture therefore puts the
 * defaults back after each test.
 */
#include "kit/command_table.h"

#include <gtest/gtest.h>

#include "kit/keys.h"

namespace kit {
namespace {

class CommandTableTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetCommandTables(); }
};

TEST_F(CommandTableTest, BindingAKeyAgainReplacesItsEntry) {
  CommandTable& t = Commands(TableKind::LineEditor);
  size_t before = t.Size();
  t.Bind(key::kF7, 231);
  t.Bind(key::kF7, 231);
  t.Bind(key::kF7, 232);
  // Three calls for one key add one entry, and the last command, 232, is the one that counts.
  EXPECT_EQ(t.Size(), before + 1);
  EXPECT_EQ(t.Lookup(key::kF7), 232);
  t.Unbind(key::kF7);
  EXPECT_EQ(t.Lookup(key::kF7), cmd::kNone);
  EXPECT_EQ(t.Size(), before);
}

TEST_F(CommandTableTest, OneTablePerKindIsSharedByEveryComponent) {
  Commands(TableKind::PickList).Bind(key::kF5, 219);
  EXPECT_EQ(Commands(TableKind::PickList).Lookup(key::kF5), 219);
  EXPECT_EQ(&Commands(TableKind::PickList), &Commands(TableKind::PickList));
  EXPECT_EQ(Commands(TableKind::Menu).Lookup(key::kF5), cmd::kNone);
  ResetCommandTables();
  EXPECT_EQ(Commands(TableKind::PickList).Lookup(key::kF5), cmd::kNone);
}

TEST_F(CommandTableTest, SecondKeyOfASequenceMatchesLetterCapitalAndControl) {
  const CommandTable& t = Commands(TableKind::LineEditor);
  EXPECT_TRUE(t.IsPrefix(key::Ctrl('Q')));
  EXPECT_FALSE(t.IsPrefix(key::Ctrl('Y')));
  // 0x1579 and 0x1559 share the scan code 15h in the high byte; the low byte is 'y' (79h) or 'Y'
  // (59h), where the control key has 19h.
  for (uint16_t second : {key::Ctrl('Y'), uint16_t(0x1579), uint16_t(0x1559)})
    EXPECT_EQ(t.Lookup(key::Ctrl('Q'), second), cmd::kDelEol) << std::hex << second;
  EXPECT_EQ(t.Lookup(key::Ctrl('Q'), key::Ctrl('S')), cmd::kHome);
  EXPECT_EQ(t.Lookup(key::Ctrl('Q'), key::Ctrl('D')), cmd::kEnd);
  // Ctrl+Q starts sequences, but none of them goes on with F1.
  EXPECT_EQ(t.Lookup(key::Ctrl('Q'), key::kF1), cmd::kNone);
}

TEST_F(CommandTableTest, LineEditorStartsWithItsStandardKeys) {
  struct Case {
    uint16_t key;
    uint16_t command;
  };
  // clang-format off
  const Case cases[] = {
    {key::kEnter, cmd::kSelect},       {key::kMouseMiddle, cmd::kSelect},
    {key::kEsc, cmd::kQuit},           {key::kMouseRight, cmd::kQuit},
    {key::kCtrlBreak, cmd::kQuit},     {key::kMouseLeft, cmd::kMouse},
    {key::kIns, cmd::kInsToggle},      {key::Ctrl('V'), cmd::kInsToggle},
    {key::kCtrlLeft, cmd::kWordLeft},  {key::kCtrlRight, cmd::kWordRight},
    {key::Ctrl('T'), cmd::kDelWord},   {key::Ctrl('Y'), cmd::kDelLine},
    {key::kCtrlEnd, cmd::kDelEol},     {key::kCtrlHome, cmd::kDelBol},
    {key::Ctrl('R'), cmd::kRestore},   {key::Ctrl('S'), cmd::kLeft},
    {key::Ctrl('D'), cmd::kRight},     {key::Ctrl('A'), cmd::kWordLeft},
    {key::Ctrl('F'), cmd::kWordRight}, {key::Ctrl('G'), cmd::kDelChar},
    {key::kF7, cmd::kNone},
  };
  // clang-format on
  const CommandTable& t = Commands(TableKind::LineEditor);
  for (const Case& c : cases) EXPECT_EQ(t.Lookup(c.key), c.command) << std::hex << c.key;
}

TEST_F(CommandTableTest, ControlKeysCarryTheirLettersScanCodes) {
  // The low byte is the letter's place in the alphabet, 1Ah for Z as the 26th; the high byte is
  // the scan code of its key. An Alt key has a low byte of 0, and a digit gives no control key at
  // all.
  EXPECT_EQ(key::Ctrl('Z'), 0x2C1A);
  EXPECT_EQ(key::Ctrl('q'), 0x1011);
  EXPECT_EQ(key::Alt('X'), 0x2D00);
  EXPECT_EQ(key::Ctrl('1'), 0);
}

TEST_F(CommandTableTest, KeyOfGivesTheFirstSingleKeyOfACommand) {
  CommandTable& t = Commands(TableKind::PickList);
  t.Bind(key::kMouseMiddle, 227);
  t.Bind(key::Ctrl('Q'), key::Ctrl('C'), 227);
  EXPECT_EQ(t.KeyOf(227), 0);  // a button and a sequence name no key
  t.Bind(key::Alt('Y'), 227);
  t.Bind(key::kF9, 227);
  // Alt+Y was bound before F9, so it is found first; once it is unbound, F9 is next.
  EXPECT_EQ(t.KeyOf(227), key::Alt('Y'));
  t.Unbind(key::Alt('Y'));
  EXPECT_EQ(t.KeyOf(227), key::kF9);
}

}  // namespace
}  // namespace kit
