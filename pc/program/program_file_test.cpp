/*
 * Checks that a finished copy takes a program file's place along with the original's permissions,
 * and that a wrong name leaves the original's contents alone. The tests write both files on drive
 * C through TestPc, call ReplaceProgramFile with DOS names and look at the host files afterwards.
 */
#include "pc/program/program_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/errors.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(ReplaceProgramFile, PutsTheCopyInPlaceWithTheOriginalsPermissions) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "kvn/KVN.EXE", "old program");
  // 0751 has execute bits, which a plainly written file lacks, so the copy must have taken its
  // mode from the original.
  chmod(pc.HostPath('C', "kvn/KVN.EXE").c_str(), 0751);
  pc.WriteHostFile('C', "kvn/kvn.$$$", "new program");
  ASSERT_EQ(ReplaceProgramFile("C:\\KVN\\KVN.$$$", "C:\\KVN\\KVN.EXE"), 0);
  EXPECT_EQ(pc.ReadHostFile('C', "kvn/KVN.EXE"), "new program");
  EXPECT_EQ(ModeOf(pc.HostPath('C', "kvn/KVN.EXE")), 0751u) << "the program stays executable";
  EXPECT_NE(access(pc.HostPath('C', "kvn/kvn.$$$").c_str(), F_OK), 0) << "the copy is gone";
}

TEST(ReplaceProgramFile, LeavesEverythingAsItWasWhenANameIsMissing) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "kvn/KVN.EXE", "old program");
  pc.WriteHostFile('C', "kvn/kvn.$$$", "new program");
  const struct {
    const char* copy;
    const char* original;
  } kCases[] = {
      {"C:\\KVN\\KVN.$$$", "C:\\KVN\\GONE.EXE"},
      {"C:\\KVN\\NONE.$$$", "C:\\KVN\\KVN.EXE"},
      {"C:\\NODIR\\KVN.$$$", "C:\\KVN\\KVN.EXE"},
  };
  for (const auto& c : kCases) {
    EXPECT_NE(ReplaceProgramFile(c.copy, c.original), 0) << c.copy << " over " << c.original;
    EXPECT_EQ(pc.ReadHostFile('C', "kvn/KVN.EXE"), "old program") << c.copy << " over " << c.original;
  }
}

}  // namespace
}  // namespace pc
