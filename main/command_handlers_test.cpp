#include "main/command_handlers.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <tuple>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "main/command_loop.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using namespace kit::key;
constexpr uint16_t kKeyY = 0x1579;

// A command that works somewhere has a handler, and a handler is there only
// for a command that works somewhere: a row marked built without one would
// do nothing where the README says it works.
TEST(CommandHandlers, ARowHasAHandlerExactlyWhenItIsBuilt) {
  for (const CommandInfo& row : Commands()) EXPECT_EQ(HasHandler(row.code), row.built != pane::kNone) << row.name;
}

// The capacity dialog is opened from either pane by the key the registry
// gives it in each set, before any menu exists.
class CapacityKey : public kvn::testing::MainScreenTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  CapacityKey() {
    pc_.MakeHostDir('C', "one/two");
    kit::CommandTable& list = kit::Commands(kit::TableKind::PickList);
    const bool altSet = std::get<0>(GetParam());
    for (uint16_t key : {kTab, Ctrl('D')}) {
      std::optional<uint16_t> code = CommandOfKey(key, altSet);
      if (code) list.Bind(key, *code);
    }
    ShowMainScreen();
  }

  // Each time the program waits, the next step; the bottom row is kept.
  void Script(std::deque<std::function<void()>> steps) {
    steps_ = std::move(steps);
    pc::headless::SetWaitHook([this] {
      bottom_.push_back(pc_.Row(25));
      if (steps_.empty()) return false;
      auto step = steps_.front();
      steps_.pop_front();
      step();
      return true;
    });
  }

  std::deque<std::function<void()>> steps_;
  std::deque<std::string> bottom_;
};

// Parameters: the ALT set or the KEY set; from the tree or the file pane.
TEST_P(CapacityKey, CtrlDOpensTheCapacityDialog) {
  const bool fromFilePane = std::get<1>(GetParam());
  std::deque<std::function<void()>> steps;
  if (fromFilePane) steps.push_back([this] { pc_.Key(kTab); });
  steps.push_back([this] { pc_.Key(Ctrl('D')); });
  steps.push_back([this] {
    for (int i = 0; i < 12; ++i) pc_.Key(kBackspace);
    pc_.Type("300");
    pc_.Key(kEnter);
  });
  if (fromFilePane) steps.push_back([this] { pc_.Key(kEsc); });  // back to the tree
  steps.push_back([this] { pc_.Key(kEsc); });
  steps.push_back([this] { pc_.Key(kKeyY); });
  Script(std::move(steps));
  EXPECT_EQ(CommandLoop(), 0);
  bool asked = false;
  for (const std::string& row : bottom_) asked |= row.rfind("Number of directories for Drive (C:) ?", 0) == 0;
  EXPECT_TRUE(asked);
  EXPECT_EQ(int32_t{Config().TreeBufferBytes}, 300 * (kShippedTreeBufferBytes / 250));  // a copy: the block is packed
}

INSTANTIATE_TEST_SUITE_P(SetsAndPanes, CapacityKey, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param) ? "AltSet" : "KeySet") +
                                  (std::get<1>(test.param) ? "FilePane" : "Tree");
                         });

}  // namespace
}  // namespace kvn
