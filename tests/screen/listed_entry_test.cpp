// The main screen's delete and rename act only on the file the pane listed:
// when another program removed or replaced it since, they refuse, say why,
// and the pane is read again. The real keys, the real command loop and the
// overlaid routines, on the headless PC.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "main/command_loop.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "ovr/key_sets.h"
#include "ovr/overlay_table.h"
#include "pc/console/headless.h"
#include "pc/dos/files.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;
using kit::key::kEnter;
constexpr uint16_t kKeyY = 0x1579;
constexpr uint16_t kCtrlY = 0x1519;

class ListedEntry : public kvn::testing::MainScreenTest {
 protected:
  ListedEntry() {
    UseOverlaidEntries(&ovr::kOverlaidEntries);
    BindPlainKeys();
  }

  // The main screen up on C:\ as it is now, the bar of `pane` on `name`.
  void ShowMainScreen(ActivePane pane, const std::string& name) {
    MainScreenTest::ShowMainScreen();
    FilePane()->Read();
    TreePane()->ReadIfDue();
    SetActivePane(pane);
    if (pane == ActivePane::File) {
      for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
        if (FilePane()->Entry(i).Name() == name) FilePane()->SetCurrent(i);
      ASSERT_EQ(FilePane()->Entry(FilePane()->Current()).Name(), name);
    } else {
      for (uint16_t i = 1; i <= TreePane()->ItemCount(); ++i)
        if (TreePane()->Tree().EntryPath(i) == "C:\\" + name) TreePane()->SetCurrent(i);
      ASSERT_EQ(TreePane()->Tree().EntryPath(TreePane()->Current()), "C:\\" + name);
    }
  }

  // One command from the keys: each wait records the bottom row and gets the
  // next key.
  void Command(std::vector<std::vector<uint16_t>> keys) {
    keys_ = std::deque<std::vector<uint16_t>>(keys.begin(), keys.end());
    bottom_.clear();
    pc::headless::SetWaitHook([this] {
      bottom_.push_back(pc_.Row(kit::ScreenHeight()));
      if (keys_.empty()) return false;
      for (uint16_t k : keys_.front()) pc_.Key(k);
      keys_.pop_front();
      return true;
    });
    CommandTurn();
    pc::headless::SetWaitHook({});
  }
  bool Said(const std::string& text) const {
    for (const std::string& row : bottom_)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  std::deque<std::vector<uint16_t>> keys_;
  std::vector<std::string> bottom_;
};

// The keys of a delete (F8, then Y) or of a rename to NEW.TXT (R, the name,
// Enter), each followed by the key that takes a failure message away.
std::vector<std::vector<uint16_t>> DeleteKeys() { return {{kit::key::kF8}, {kKeyY}, {kEnter}}; }
std::vector<std::vector<uint16_t>> RenameKeys() {
  std::vector<uint16_t> name = {kCtrlY};
  for (char ch : std::string("new.txt")) name.push_back(uint16_t(ch));
  name.push_back(kEnter);
  return {{0x1372 /* r */}, name, {kEnter}};
}

TEST_F(ListedEntry, ANameThatPassedToAnotherFileIsNeitherDeletedNorRenamedAndThePaneIsReadAgain) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "delete" : "rename");
    pc_.WriteHostFile('C', "README.TXT", "upper");
    pc_.WriteHostFile('C', "readme.txt", "lower");
    ShowMainScreen(ActivePane::File, "README.TXT");
    // The file the pane lists as README.TXT goes; the name passes to the
    // other one.
    std::string listedHost = "README.TXT", otherHost = "readme.txt";
    uint16_t h = 0;
    ASSERT_EQ(pc::OpenFile("C:\\README.TXT", pc::kOpenRead, h), 0);
    std::string first(5, '\0');
    uint32_t done = 0;
    pc::ReadFile(h, first.data(), 5, done);
    pc::CloseFile(h);
    if (first == "lower") std::swap(listedHost, otherHost);
    const std::string otherText = pc_.ReadHostFile('C', otherHost);
    fs::remove(pc_.HostPath('C', listedHost));

    Command(remove ? DeleteKeys() : RenameKeys());
    EXPECT_EQ(pc_.ReadHostFile('C', otherHost), otherText) << "a file the user never chose";
    EXPECT_FALSE(fs::exists(pc_.HostPath('C', "new.txt")));
    EXPECT_TRUE(Said(remove ? "UNABLE TO DELETE README.TXT: NOT FOUND" : "UNABLE TO RENAME README.TXT: NOT FOUND"));
    EXPECT_TRUE(FilePane()->ReadDue()) << "the pane still shows what is gone";
    fs::remove(pc_.HostPath('C', otherHost));
  }
}

TEST_F(ListedEntry, AFileOrDirectoryReplacedSinceItWasListedIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    ActivePane pane;
    bool remove;
    const char* message;
  };
  const Case cases[] = {
      {"file pane, delete", ActivePane::File, true, "UNABLE TO DELETE OLD: CHANGED SINCE IT WAS LISTED"},
      {"file pane, rename", ActivePane::File, false, "UNABLE TO RENAME OLD: CHANGED SINCE IT WAS LISTED"},
      {"tree, delete", ActivePane::Tree, true, "UNABLE TO DELETE OLD: CHANGED SINCE IT WAS LISTED"},
      {"tree, rename", ActivePane::Tree, false, "UNABLE TO RENAME OLD: CHANGED SINCE IT WAS LISTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool tree = c.pane == ActivePane::Tree;
    if (tree) pc_.MakeHostDir('C', "old");
    else pc_.WriteHostFile('C', "old", "listed");
    ShowMainScreen(c.pane, "OLD");
    // Another program puts a new entry of that name in its place: a file
    // saved over by a rename, a directory removed and made again.
    if (tree) {
      fs::remove(pc_.HostPath('C', "old"));
      pc_.MakeHostDir('C', "old");
      pc_.WriteHostFile('C', "old/new work.txt", "keep");
    } else {
      pc_.WriteHostFile('C', "saving", "the new version");
      fs::rename(pc_.HostPath('C', "saving"), pc_.HostPath('C', "old"));
    }
    Command(c.remove ? DeleteKeys() : RenameKeys());
    EXPECT_TRUE(Said(c.message));
    if (tree) {
      EXPECT_EQ(pc_.ReadHostFile('C', "old/new work.txt"), "keep");
      EXPECT_TRUE(TreePane()->Tree().TreeOptions() & kTreeReadDue);
    } else {
      EXPECT_EQ(pc_.ReadHostFile('C', "old"), "the new version");
      EXPECT_TRUE(FilePane()->ReadDue());
    }
    EXPECT_FALSE(fs::exists(pc_.HostPath('C', "new.txt")));
    fs::remove_all(pc_.HostPath('C', "old"));
  }
}

TEST_F(ListedEntry, ReadAgainThePaneActsOnWhatItListsNow) {
  pc_.WriteHostFile('C', "old", "listed");
  ShowMainScreen(ActivePane::File, "OLD");
  pc_.WriteHostFile('C', "saving", "the new version");
  fs::rename(pc_.HostPath('C', "saving"), pc_.HostPath('C', "old"));
  Command(DeleteKeys());
  ASSERT_TRUE(fs::exists(pc_.HostPath('C', "old")));
  // The user sees the new file listed, and chooses it.
  ShowMainScreen(ActivePane::File, "OLD");
  Command(DeleteKeys());
  EXPECT_FALSE(fs::exists(pc_.HostPath('C', "old")));
  EXPECT_FALSE(Said("UNABLE"));
}

}  // namespace
}  // namespace kvn
