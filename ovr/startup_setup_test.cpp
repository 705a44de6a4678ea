#include "ovr/startup_setup.h"

#include <gtest/gtest.h>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/dos/paths.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

TEST(StartupSetup, LeavesTheDefaultKeysAndA79CharacterNameLimit) {
  testkit::TestPc pc;
  kit::CommandTable& list = kit::Commands(kit::TableKind::PickList);
  list.Bind(kit::key::kEnter, 250);
  list.Bind(kit::key::kF9, 251);
  StartupSetup();
  EXPECT_EQ(list.Lookup(kit::key::kEnter), kit::cmd::kSelect);
  EXPECT_EQ(list.Lookup(kit::key::kF9), kit::cmd::kNone);
  EXPECT_EQ(pc::FullNameLimit(), 79u);
}

}  // namespace
}  // namespace kvn::ovr
