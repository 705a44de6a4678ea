/*
 * Checks SameFile on a PC whose drive D: contains the folder that is drive C:, so one host file
 * has a path on each.
 */
#include "kit/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

TEST(SameFile, KnowsOneFileThroughOverlappingDrivesAndOtherSpellings) {
  // The default machine: C: the home folder, D: the root above it.
  testkit::TempDir top;
  testkit::TestPc pc(
      {.drives = {{.letter = 'C', .hostDir = top.Sub("home/user")}, {.letter = 'D', .hostDir = top.Path()}}});
  pc.WriteHostFile('C', "a.txt", "same bytes");
  pc.WriteHostFile('C', "b.txt", "same bytes");
  pc.MakeHostDir('C', "sub");
  // A hard link gives one file two names, while b.txt has equal bytes but is another file, so a
  // comparison of contents would fail here.
  ASSERT_EQ(link(pc.HostPath('C', "a.txt").c_str(), pc.HostPath('C', "sub/twin.txt").c_str()), 0);
  // With SUB as the current folder of C:, the relative name C:..\A.TXT leads back to the root.
  ASSERT_EQ(pc::ChangeDir("C:\\SUB"), 0);
  struct Case {
    const char* first;
    const char* second;
    bool same;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\A.TXT", "D:\\HOME\\USER\\A.TXT", true, 0},
      {"D:\\HOME\\USER\\A.TXT", "C:\\A.TXT", true, 0},
      {"C:\\A.TXT", "C:..\\A.TXT", true, 0},
      {"C:\\A.TXT", "c:\\sub\\..\\a.txt", true, 0},
      {"C:\\A.TXT", "C:\\SUB\\TWIN.TXT", true, 0},
      {"C:\\A.TXT", "C:\\B.TXT", false, 0},
      {"C:\\A.TXT", "D:\\HOME\\USER\\B.TXT", false, 0},
      {"C:\\A.TXT", "C:\\NEW.TXT", false, 0},       // a new destination is no error
      {"C:\\A.TXT", "C:\\NODIR\\A.TXT", false, 2},  // a directory that is not there
      {"C:\\A.TXT", "Q:\\A.TXT", false, 2},
      {"C:\\NONE.TXT", "C:\\A.TXT", false, 1},
  };
  for (const Case& c : cases) {
    // Both values are set before each call: the pending error must survive it, and 99 shows
    // whether errorCode was really written.
    pc::SetDosError(pc::kSharingViolation);
    uint16_t error = 99;
    EXPECT_EQ(SameFile(c.first, c.second, error), c.same) << c.first << " / " << c.second;
    EXPECT_EQ(error, c.error) << c.first << " / " << c.second;
    EXPECT_EQ(pc::DosError(), pc::kSharingViolation) << "the caller's pending error stays";
  }
}

}  // namespace
}  // namespace kit
