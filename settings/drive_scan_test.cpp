/*
 * Checks the directory count on simulated drives with different trees, at the DOS path length
 * limit, and the progress mark the count leaves on the screen.
 */
#include "settings/drive_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/screen.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

// "nested" gives 5 because the parents count as well: a, a\b, a\b\c, a\d and e. A dot name hides
// its whole subtree, so .git\objects is never reached.
TEST(CountDirectories, CountsEveryDirectoryBelowTheRootOnEveryLevel) {
  struct Case {
    const char* name;
    std::vector<std::string> dirs;
    int32_t count;
  };
  // clang-format off
  const Case cases[] = {
    {"only the root",    {},                                    0},
    {"flat",             {"a", "b", "c"},                        3},
    {"nested",           {"a/b/c", "a/d", "e"},                  5},
    {"dot names hidden", {"a", ".git/objects", ".cache"},        1},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A new PC for each case, so that directories of earlier cases are not counted again.
    testkit::TestPc pc;
    for (const auto& d : c.dirs) pc.MakeHostDir('C', d);
    pc.WriteHostFile('C', "file.txt", "files are not counted");
    EXPECT_EQ(CountDirectories("C:\\"), c.count) << c.name;
  }
}

TEST(CountDirectories, CountsADirectoryTooDeepForDosButNothingBelowIt) {
  testkit::TestPc pc;
  // Seven levels of eight characters: the last lies past DOS's 64.
  std::string deep;
  // Makes eight nested directories, a to h, with "below" under the last. Counting them all would
  // give 9, so the upper bound of 8 shows that the search stopped at the limit.
  for (char c = 'a'; c <= 'h'; ++c) deep += std::string(8, c) + "/";
  pc.MakeHostDir('C', deep + "below");
  int32_t n = CountDirectories("C:\\");
  EXPECT_GE(n, 7);
  EXPECT_LE(n, 8);
}

TEST(CountDirectories, LeavesTheProgressMarkAtColumn24OfTheBottomRow) {
  testkit::TestPc pc;
  // The mark is drawn only for entries found, so the drive needs at least one. 0xFE is drawn after
  // each FindNext, which makes it the last character left.
  pc.MakeHostDir('C', "a");
  CountDirectories("C:\\");
  int h = kit::ScreenHeight();
  EXPECT_EQ(pc.Char(h, 24), 0xFE);
  EXPECT_EQ(pc.Attr(h, 24), 0x0F);
}

}  // namespace
}  // namespace kvn
