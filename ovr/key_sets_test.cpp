#include "ovr/key_sets.h"

#include <gtest/gtest.h>

#include "core/command_registry.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using kit::key::Alt;
namespace c = command;

kit::CommandTable& PickList() { return kit::Commands(kit::TableKind::PickList); }

class KeySets : public ::testing::Test {
 protected:
  void SetUp() override { kit::ResetCommandTables(); }
  void TearDown() override { kit::ResetCommandTables(); }
};

// The keys other parts of the program name in their hints and messages.
TEST_F(KeySets, BothSetsGiveTheNamedFunctionKeys) {
  struct Case {
    uint16_t key;
    uint16_t command;
  };
  // clang-format off
  const Case cases[] = {
    {kit::key::kF2, c::kEditToo},  {kit::key::kF5, c::kDosShell}, {kit::key::kF7, c::kBrowse},
    {0x2C1A,        c::kConfig},   {kit::key::kTab, c::kSwitchPane},
    {kit::key::kF10, c::kMenu},    {kit::key::kEnter, kit::cmd::kSelect},
    {kit::key::kEsc, kit::cmd::kQuit},
  };
  // clang-format on
  for (bool plain : {false, true}) {
    kit::ResetCommandTables();
    plain ? BindPlainKeys() : BindAltKeys();
    for (const Case& k : cases)
      EXPECT_EQ(PickList().Lookup(k.key), k.command) << (plain ? "KEY" : "ALT") << " set, key " << std::hex << k.key;
  }
}

TEST_F(KeySets, KeySetBindsPlainLettersInEitherCaseAndAltSetAltLetters) {
  struct Case {
    char letter;
    uint16_t command;
  };
  const Case cases[] = {{'S', c::kSelectByMask}, {'R', c::kRename}, {'C', c::kCopy},
                        {'Q', c::kExit},         {'D', c::kDelete}, {'L', c::kDrive}};
  BindPlainKeys();
  for (const Case& k : cases) {
    EXPECT_EQ(PickList().Lookup(testkit::KeyFor(k.letter)), k.command) << k.letter;
    EXPECT_EQ(PickList().Lookup(testkit::KeyFor(char(k.letter + 32))), k.command) << k.letter;
  }
  BindAltKeys();
  for (const Case& k : cases) EXPECT_EQ(PickList().Lookup(Alt(k.letter)), k.command) << k.letter;
}

// In ALT mode every typed character must reach the file pane's search.
TEST_F(KeySets, AltSetLeavesEveryPrintableCharacterFree) {
  BindPlainKeys();  // switching from KEY mode must take its letters away too
  BindAltKeys();
  for (int ch = 0x20; ch < 0x7F; ++ch)
    EXPECT_EQ(PickList().Lookup(testkit::KeyFor(char(ch))), kit::cmd::kNone) << "character '" << char(ch) << "'";
}

// Each set installs exactly its keys of the registry, whichever set was
// installed before: every key of the set gives its row's command, and a key
// only the other set has gives nothing.
TEST_F(KeySets, EachSetBindsTheRegistryKeysAndNoneOfTheOtherSet) {
  for (bool altSet : {true, false}) {
    kit::ResetCommandTables();
    altSet ? BindPlainKeys() : BindAltKeys();
    altSet ? BindAltKeys() : BindPlainKeys();
    const char* set = altSet ? "ALT" : "KEY";
    for (const CommandInfo& row : Commands()) {
      if (row.code == kit::cmd::kHelp) continue;  // F1 goes to the help handler
      const KeyList& own = altSet ? row.altKeys : row.plainKeys;
      const KeyList& other = altSet ? row.plainKeys : row.altKeys;
      for (uint16_t key : own) {
        EXPECT_EQ(PickList().Lookup(key), row.code) << set << " set, " << KeyName(key) << " of " << row.name;
        if (!altSet && kit::key::LetterIndex(char(key & 0xFF)) >= 0) {
          EXPECT_EQ(PickList().Lookup(uint16_t(key | 0x20)), row.code) << "lower case " << KeyName(key);
        }
      }
      for (uint16_t key : other) {
        if (!CommandOfKey(key, altSet)) {
          EXPECT_EQ(PickList().Lookup(key), kit::cmd::kNone) << set << " set keeps " << KeyName(key);
        }
      }
    }
  }
}

TEST_F(KeySets, BindingASetTwiceDoesNotGrowTheTable) {
  BindPlainKeys();
  size_t size = PickList().Size();
  BindAltKeys();
  BindPlainKeys();
  EXPECT_EQ(PickList().Size(), size);
}

}  // namespace
}  // namespace kvn::ovr
