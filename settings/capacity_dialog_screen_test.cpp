#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/keys.h"
#include "kit/strings.h"
#include "pc/console/headless.h"
#include "settings/capacity_dialog.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"

namespace kvn {
namespace {

class CapacityDialogTest : public testing::PanesTest {
 protected:
  // Runs the dialog with `answer` typed over the number offered; the screen
  // as the prompt showed it is kept in `promptRow` and `countRow`.
  void Answer(const std::string& answer) {
    for (int i = 0; i < 12; ++i) pc_.Key(kit::key::kBackspace);
    pc_.Type(answer);
    pc_.Key(kit::key::kEnter);
    DirectoryCapacityDialog();
  }
  // The number the prompt offers, read back from the prompt row while it
  // waits for its first key.
  std::string Offered() {
    std::string offered;
    pc::headless::SetWaitHook([&] {
      offered = pc_.RowBytes(25).substr(kPrompt.size(), 9);
      countRow_ = pc_.RowBytes(24);
      pc::headless::SetWaitHook({});
      pc_.Key(kit::key::kEsc);
      return true;
    });
    DirectoryCapacityDialog();
    return kit::Trim(offered);
  }

  const std::string kPrompt = "Number of directories for Drive (C:) ? ";
  std::string countRow_;
};

TEST_F(CapacityDialogTest, ShowsTheCountOfTheDriveAndOffersTheCapacity) {
  ShowPanes();
  EXPECT_EQ(Offered(), "250");
  EXPECT_EQ(countRow_.substr(0, 26), "Drive (C:) =0 directories.");
  EXPECT_EQ(pc_.Attr(24, 1), 0x0F);
}

TEST_F(CapacityDialogTest, LeavesDotDirectoriesOutOfTheCount) {
  pc_.MakeHostDir('C', "one/two");
  pc_.MakeHostDir('C', ".cache/deep");
  ShowPanes();
  Offered();
  EXPECT_EQ(countRow_.substr(0, 26), "Drive (C:) =2 directories.");
}

TEST_F(CapacityDialogTest, AnswersSetRestoreOrKeepTheCapacity) {
  struct Case {
    const char* answer;
    int32_t bytes;
    bool rebuilt;
    const char* offeredNext;
  };
  // clang-format off
  //        answer  bytes  rebuilt  offered next
  const Case cases[] = {
      {"300",   5700,  true,    "300"},
      {"abc",   5700,  false,   "300"},
      {"-5",    5700,  false,   "300"},
      {"0",     4750,  false,   "250"},
      {"1AH",   494,   true,    "26"},
      {"$1A",   494,   true,    "26"},
  };
  // clang-format on
  pc_.MakeHostDir('C', "dir");
  ShowPanes();
  for (const Case& c : cases) {
    // A tree built again is read anew: this mark on its root does not survive.
    TreePane()->Tree().Entry(1).flag = 7;
    uint16_t capacityBefore = TreePane()->Tree().Capacity();
    Answer(c.answer);
    EXPECT_EQ(int32_t{Config().TreeBufferBytes}, c.bytes) << c.answer;  // a copy: the block is packed
    EXPECT_EQ(TreePane()->Tree().Entry(1).flag != 7, c.rebuilt) << c.answer;
    EXPECT_EQ(TreePane()->Tree().EntryCount(), 2) << c.answer;
    // The capacity counts the directories below the root; the root has an entry of its own.
    EXPECT_EQ(TreePane()->Tree().Capacity(), c.rebuilt ? c.bytes / 19 + 1 : capacityBefore) << c.answer;
    EXPECT_EQ(Offered(), c.offeredNext) << c.answer;
  }
}

// More directories than 32 bits of bytes hold: the largest count that fits
// is taken, and the tree built on it is the largest there is. (The program
// used to end there, with exit code 0: the check runs where an end shows.)
using CapacityDialogDeathTest = CapacityDialogTest;
TEST_F(CapacityDialogDeathTest, TheLargestCountBuildsTheLargestTree) {
  EXPECT_EXIT(
      {
        ShowPanes();
        Answer("999999999");
        const bool largest =
            Config().TreeBufferBytes == 113025455 * 19 && TreePane() && TreePane()->Tree().Capacity() == 65521 / 19;
        std::exit(largest ? 42 : 43);
      },
      ::testing::ExitedWithCode(42), "");
}

// The count the dialog shows, entered as the capacity, shows every
// directory of the drive; one less leaves one out and the frame says so.
TEST_F(CapacityDialogTest, TheCountShownEnteredMakesEveryDirectoryFit) {
  for (const char* d : {"a/b/c", "d", "e/f"}) pc_.MakeHostDir('C', d);
  ShowPanes();
  Offered();
  ASSERT_EQ(countRow_.substr(0, 26), "Drive (C:) =6 directories.");
  struct Case {
    const char* answer;
    bool full;
  };
  for (const Case& c : {Case{"6", false}, Case{"5", true}}) {
    SCOPED_TRACE(c.answer);
    Answer(c.answer);
    TreePane()->ReadIfDue();
    TreePane()->Draw();
    EXPECT_EQ(TreePane()->Tree().EntryCount(), c.full ? 6 : 7);
    const std::string top = pc_.Text(4, 2, 32);
    EXPECT_EQ(top.find(" Only 5 directories shown ") != std::string::npos, c.full) << top;
  }
}

}  // namespace
}  // namespace kvn
