/*
 * Checks that StartupSetup replaces settings that cannot be used and keeps the rest. The cases
 * write a value into the program-wide Config(), run the set-up and compare the result with either
 * the same value or the shipped one. SavedConfig puts the block back after each case, so cases do
 * not affect each other.
 */
#include "ovr/startup_setup.h"

#include <gtest/gtest.h>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/dos/paths.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

bool Same(const WindowRect& a, const WindowRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Copies the whole block and writes it back at the end of the scope, also when an ASSERT leaves
// the test early.
struct SavedConfig {
  SavedConfig() : saved_(Config()) {}
  ~SavedConfig() { Config() = saved_; }
  ConfigBlock saved_;
};

TEST(StartupSetup, LeavesTheDefaultKeysAndA79CharacterNameLimit) {
  testkit::TestPc pc;
  kit::CommandTable& list = kit::Commands(kit::TableKind::PickList);
  list.Bind(kit::key::kEnter, 250);
  // F9 has no default command in this table, so it must come back as kNone: the reset drops added
  // keys as well as restoring changed ones.
  list.Bind(kit::key::kF9, 251);
  StartupSetup();
  EXPECT_EQ(list.Lookup(kit::key::kEnter), kit::cmd::kSelect);
  EXPECT_EQ(list.Lookup(kit::key::kF9), kit::cmd::kNone);
  EXPECT_EQ(pc::FullNameLimit(), 79u);
}

TEST(StartupSetup, GivesUnusableWindowsTheirShippedCornersAndKeepsTheRest) {
  struct Case {
    // The far corner must be at least two beyond the near one: 10 to 12 leaves one cell inside the
    // frame, 10 to 11 none.
    WindowRect rect;
    bool usable;
  };
  // clang-format off
  const Case cases[] = {
    {{ 2,  4, 33, 22}, true},   {{10, 10, 12, 12}, true},    // the smallest frame
    {{ 0,  4, 33, 22}, false},  {{ 2,  0, 33, 22}, false},
    {{33,  4,  2, 22}, false},  {{ 2, 22, 33,  4}, false},
    {{10, 10, 11, 20}, false},  {{ 0,  0,  0,  0}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SavedConfig saved;
    Config().FileWindow = c.rect;
    Config().TreeWindow = c.rect;
    Config().HelpWindow = c.rect;
    StartupSetup();
    SCOPED_TRACE(std::to_string(c.rect.x1) + "," + std::to_string(c.rect.y1) + "," + std::to_string(c.rect.x2) + "," +
                 std::to_string(c.rect.y2));
    EXPECT_EQ(UsableWindow(c.rect), c.usable);
    EXPECT_TRUE(Same(Config().FileWindow, c.usable ? c.rect : shipped::kFileWindow));
    EXPECT_TRUE(Same(Config().TreeWindow, c.usable ? c.rect : shipped::kTreeWindow));
    EXPECT_TRUE(Same(Config().HelpWindow, c.usable ? c.rect : shipped::kHelpWindow));
  }
}

TEST(StartupSetup, ATreeBufferOfNoBytesGetsTheShippedSize) {
  // Only zero and below are replaced; 19 is kept, however small.
  const int32_t cases[][2] = {{0, 4750}, {-19, 4750}, {19, 19}, {5700, 5700}};
  for (const auto& c : cases) {
    SavedConfig saved;
    Config().TreeBufferBytes = c[0];
    StartupSetup();
    EXPECT_EQ(int32_t{Config().TreeBufferBytes}, c[1]) << c[0];  // a copy: the block is packed
  }
}

// A mask the file pane cannot list stopped every start at "Path not found";
// the masks one can type are kept as they are.
TEST(StartupSetup, AFileMaskOneCouldNotTypeListsEveryFile) {
  struct Case {
    std::string mask, after;
  };
  // Built with a count so that the 99 zero bytes are part of the string, 112 bytes in all.
  const std::string garbage = std::string("~\x07_p\xCEp\"\x04O\x16\x02\x04!", 13) + std::string(99, '\0');
  const Case cases[] = {
      {"*.*", "*.*"},          {"*.TXT", "*.TXT"}, {"A*.*", "A*.*"},         {"README", "README"}, {"", "*.*"},
      {"Q:\\NOT\\*.*", "*.*"}, {"..\\*.*", "*.*"}, {"ABCDEFGHI.TXT", "*.*"}, {"A B.*", "*.*"},     {garbage, "*.*"},
  };
  for (const Case& c : cases) {
    SavedConfig saved;
    Config().FileMask.Set(c.mask);
    StartupSetup();
    EXPECT_EQ(Config().FileMask.Get(), c.after) << c.mask;
  }
}

}  // namespace
}  // namespace kvn::ovr
