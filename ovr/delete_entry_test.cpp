#include "ovr/delete_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

namespace fs = std::filesystem;

// The question box's row and every bottom row seen while the program waits.
struct Watch {
  explicit Watch(testkit::TestPc& pc, std::vector<uint16_t> answers) : answers_(std::move(answers)) {
    // The rows are taken before the key is sent, so entry 0 is the screen the first answer was
    // given to. With the answers used up the hook returns false and presses nothing.
    pc::headless::SetWaitHook([this, &pc] {
      question.push_back(pc.Row(kit::ScreenHeight() - 8));
      bottom.push_back(pc.Row(kit::ScreenHeight()));
      if (next_ >= answers_.size()) return false;
      pc.Key(answers_[next_++]);
      return true;
    });
  }
  // The hook holds `this` and the PC by reference, so it must be gone before either of them is.
  ~Watch() { pc::headless::SetWaitHook({}); }
  std::vector<std::string> question, bottom;

 private:
  std::vector<uint16_t> answers_;
  size_t next_ = 0;
};

constexpr uint16_t kYes = 0x1579, kNo = 0x316E;

TEST(DeleteEntry, DeletesAFileOrAnEmptyDirectoryOnlyAfterYes) {
  struct Case {
    const char* host;
    bool directory;
    const char* dos;
    uint16_t answer;
    bool gone;
    const char* question;
  };
  const Case cases[] = {
      {"old.txt", false, "C:\\OLD.TXT", kYes, true, "Delete the file OLD.TXT ?"},
      {"old.txt", false, "C:\\OLD.TXT", kNo, false, "Delete the file OLD.TXT ?"},
      {"old.txt", false, "C:\\OLD.TXT", kit::key::kEsc, false, "Delete the file OLD.TXT ?"},
      {"tmp/empty", true, "C:\\TMP\\EMPTY", kYes, true, "Delete the directory EMPTY ?"},
      {"tmp/empty", true, "C:\\TMP\\EMPTY", kNo, false, "Delete the directory EMPTY ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dos) + " answer " + std::to_string(c.answer));
    testkit::TestPc pc;
    if (c.directory) pc.MakeHostDir('C', c.host);
    else pc.WriteHostFile('C', c.host, "data");
    Watch watch(pc, {c.answer});
    EXPECT_EQ(DeleteEntry(c.directory ? kTreePaneArg : kFilePaneArg, c.dos), c.gone);
    EXPECT_EQ(fs::exists(pc.HostPath('C', c.host)), !c.gone);
    ASSERT_FALSE(watch.question.empty());
    EXPECT_NE(watch.question[0].find(c.question), std::string::npos) << watch.question[0];
  }
}

TEST(DeleteEntry, RefusesANonEmptyDirectoryAndAReadOnlyFileWithTheReason) {
  struct Case {
    const char* dos;
    const char* reason;
    bool readAgain;  // the pane lists what is no longer there
  };
  const Case cases[] = {
      {"C:\\FULL", "THE DIRECTORY IS NOT EMPTY", false},
      {"C:\\LOCKED.TXT", "THE FILE IS READ-ONLY", false},
      {"C:\\NOTHERE.TXT", "UNABLE TO DELETE NOTHERE.TXT: NOT FOUND", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "full/keep.txt", "keep");
    pc.WriteHostFile('C', "locked.txt", "keep");
    chmod(pc.HostPath('C', "locked.txt").c_str(), 0444);
    // Yes answers the question and Enter the message after it. The missing file gets no question,
    // so there the first key already meets the message.
    Watch watch(pc, {kYes, kit::key::kEnter});
    EXPECT_EQ(DeleteEntry(kFilePaneArg, c.dos), c.readAgain);
    EXPECT_EQ(pc.ReadHostFile('C', "full/keep.txt"), "keep");
    EXPECT_EQ(pc.ReadHostFile('C', "locked.txt"), "keep");
    bool found = false;
    // The reason stands on the bottom row at only some of the waits, so all the recorded rows are
    // searched.
    for (const std::string& row : watch.bottom) found |= row.find(c.reason) != std::string::npos;
    EXPECT_TRUE(found) << "no bottom row named the reason";
  }
}

TEST(DeleteEntry, LeavesRootsAndEmptyNamesAloneWithoutAQuestion) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "tmp");
  Watch watch(pc, {});
  for (const char* name : {"C:\\", "", "D:", "C:\\TMP\\..", "C:\\TMP\\."})
    EXPECT_FALSE(DeleteEntry(kTreePaneArg, name)) << name;
  EXPECT_TRUE(watch.question.empty());
}

}  // namespace
}  // namespace kvn::ovr
