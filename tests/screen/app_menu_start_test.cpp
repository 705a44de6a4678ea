// The applications menu as start-up opens it, with the keys of the key set
// the configuration chooses.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "main/backdrop.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "ovr/key_sets.h"
#include "ovr/overlay_table.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

using kit::key::kDown;
using kit::key::kEnter;
using kit::key::kEsc;
constexpr uint16_t kKeyY = 0x1579;

class AppMenuAtStart : public kvn::testing::MainScreenTest {
 protected:
  AppMenuAtStart() {
    UseOverlaidEntries(&ovr::kOverlaidEntries);
    pc_.MakeHostDir('C', "dos");
  }

  // Starts the main screen with the key set start-up binds for KeyMode;
  // each wait for a key keeps the screen and gets the next keys. After the
  // given keys, Esc and Y leave the program.
  void Start(std::vector<std::vector<uint16_t>> keys) {
    keys.push_back({kEsc});
    keys.push_back({kKeyY});
    keys_ = std::deque<std::vector<uint16_t>>(keys.begin(), keys.end());
    ResetRandom();  // the same backdrop at every start
    Config().KeyMode == 0 ? BindAltKeys() : BindPlainKeys();
    pc::headless::SetWaitHook([this] {
      screens_.push_back(pc_.Screen());
      bottom_.push_back(pc_.Row(kit::ScreenHeight()));
      bottomAttr_.push_back(pc_.Attr(kit::ScreenHeight(), 2));
      if (screens_.size() > 30) return false;
      if (keys_.empty()) {
        // Past the script (the program did not go the expected way): Esc
        // and Y until it leaves.
        pc_.Key(screens_.size() % 2 ? kEsc : kKeyY);
        return true;
      }
      for (uint16_t k : keys_.front()) pc_.Key(k);
      keys_.pop_front();
      return true;
    });
    TakeStartDrive();
    RunMainScreen();
    pc::headless::SetWaitHook({});
  }

  static std::string RowOf(const std::string& screen, int row) {
    size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) at = screen.find('\n', at) + 1;
    return at == std::string::npos ? std::string() : screen.substr(at, screen.find('\n', at) - at);
  }
  static bool HasMenu(const std::string& screen) { return screen.find(" User Applications ") != std::string::npos; }

  std::deque<std::vector<uint16_t>> keys_;
  std::vector<std::string> screens_, bottom_;
  std::vector<uint8_t> bottomAttr_;
};

// The menu opens over the finished main screen, the info panel's rows and
// the bottom row's description included: cell for cell the screen F9 gives
// on it.
TEST_F(AppMenuAtStart, OpensOnceOverTheMainScreenWhenSet) {
  std::string menuByKey;
  for (uint8_t set : {0, 1}) {
    SCOPED_TRACE(int(set));
    screens_.clear();
    Config().StartWithAppMenu = set;
    Config().App(1).AppName.Set("Editor");
    Start(set ? std::vector<std::vector<uint16_t>>{{kEsc}}
              : std::vector<std::vector<uint16_t>>{{kit::key::kF9}, {kEsc}});
    ASSERT_GE(screens_.size(), 2u);
    EXPECT_EQ(HasMenu(screens_[0]), set == 1) << screens_[0];
    if (!set) {
      ASSERT_TRUE(HasMenu(screens_[1])) << screens_[1];
      menuByKey = screens_[1];
    }
    if (set) {
      EXPECT_EQ(screens_[0], menuByKey) << "opened at start:\n" << screens_[0] << "\nby F9:\n" << menuByKey;
      EXPECT_NE(screens_[0].find(" Editor"), std::string::npos) << screens_[0];
      // The panes are drawn beneath it: the tree's root left of the menu.
      EXPECT_NE(RowOf(screens_[0], 5).find("C:\\"), std::string::npos) << screens_[0];
      // Esc closes it and the command loop takes the keys: no menu again.
      EXPECT_FALSE(HasMenu(screens_[1])) << screens_[1];
      EXPECT_NE(screens_[1].find("free ram"), std::string::npos) << "the screen beneath is back\n" << screens_[1];
    }
    DisposeTreePane();
    DisposeFilePane();
  }
}

// C copies the current entry to the one the bar is moved to with Enter;
// onto itself or with Esc at the target nothing changes; the menu stays
// open. C is Alt+C in the ALT key set and the letter in the other.
TEST_F(AppMenuAtStart, CopyPutsTheCurrentEntryOntoTheChosenOne) {
  struct Case {
    const char* what;
    uint8_t keyMode;
    std::vector<uint16_t> atTarget;
    bool copied;  // entry 3 gets entry 1
  };
  const Case cases[] = {
      {"Alt+C onto entry 3", 0, {kDown, kDown, kEnter}, true},
      {"C onto entry 3", 1, {kDown, kDown, kEnter}, true},
      {"onto itself", 0, {kEnter}, false},
      {"Esc at the target", 0, {kDown, kDown, kEsc}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screens_.clear();
    bottom_.clear();
    bottomAttr_.clear();
    Config() = shipped::Build();
    kit::ResetCommandTables();
    Config().KeyMode = c.keyMode;
    Config().StartWithAppMenu = 1;
    Config().App(1).AppCommand.Set("C:\\DOS\\EDIT.COM /b");
    Config().App(1).AppName.Set("Editor");
    Config().App(2).AppCommand.Set("C:\\DOS\\LIST.COM");
    Config().App(2).AppName.Set("Lister");
    const uint16_t copyKey = c.keyMode == 0 ? kit::key::Alt('C') : kit::key::Letter('C');
    Start({{copyKey}, c.atTarget, {kEsc}});
    ASSERT_GE(screens_.size(), 4u);
    EXPECT_EQ(bottom_[1].rfind("Copy Editor to? (Select & Press Enter, ESC to abort) ", 0), 0u) << screens_[1];
    EXPECT_EQ(bottomAttr_[1], PairColorByte(kTitlePair)) << "the title colour";
    EXPECT_TRUE(HasMenu(screens_[2])) << "the menu stays open\n" << screens_[2];
    EXPECT_EQ(bottom_[2].find("Copy"), std::string::npos) << "the bottom row is blanked: " << bottom_[2];
    EXPECT_EQ(Config().App(1).AppCommand.Get(), "C:\\DOS\\EDIT.COM /b");
    EXPECT_EQ(Config().App(1).AppName.Get(), "Editor");
    EXPECT_EQ(Config().App(2).AppCommand.Get(), "C:\\DOS\\LIST.COM");
    EXPECT_EQ(Config().App(3).AppCommand.Get(), c.copied ? "C:\\DOS\\EDIT.COM /b" : "");
    EXPECT_EQ(Config().App(3).AppName.Get(), c.copied ? "Editor" : "");
    // The copy is listed at once: the title twice in the menu.
    const std::string& menu = screens_[2];
    EXPECT_EQ(menu.find(" Editor") != menu.rfind(" Editor"), c.copied) << menu;
    DisposeTreePane();
    DisposeFilePane();
  }
}

}  // namespace
}  // namespace kvn
