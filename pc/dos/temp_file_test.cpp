/*
 * Exercises CreateTempFile on a PC with its own drives: twenty files made in one directory are
 * written, closed and read back through the host, then directories that cannot take a file must
 * give their error and leave the name alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

TEST(TempFile, EachFileGetsANewNameOfItsOwnAndIsMadeNew) {
  DosDrives pc;
  pc.MakeDir('C', "work");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string name;
    uint16_t h = 0;
    ASSERT_EQ(CreateTempFile("C:\\WORK", 0, name, h), 0);
    uint32_t done = 0;
    std::string text = "copy " + std::to_string(i);
    ASSERT_EQ(WriteFile(h, text.data(), uint32_t(text.size()), done), 0);
    EXPECT_EQ(CloseFile(h), 0);
    ASSERT_EQ(name.size(), 16u) << name;
    EXPECT_EQ(name.substr(0, 8), "C:\\WORK\\");
    EXPECT_EQ(name.substr(8).find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    EXPECT_TRUE(names.insert(name).second) << "a name given twice: " << name;
    // Each file keeps what was written into it: none was opened twice.
    std::string host = "work/" + name.substr(8);
    for (char& ch : host) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(pc.Read('C', host), text);
  }
}

TEST(TempFile, FailsAsCreatingANewFileFails) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D', .readOnly = true}});
  struct Case { const char* dir; uint16_t error; };
  // Only kFileExists leads to another draw; these errors end the call on its first try.
  for (Case c : {Case{"C:\\NOWHERE", kPathNotFound}, Case{"D:\\", kWriteProtected}, Case{"Q:\\", kInvalidDrive}}) {
    std::string name = "untouched";
    uint16_t h = 99;
    EXPECT_EQ(CreateTempFile(c.dir, 0, name, h), c.error) << c.dir;
    EXPECT_EQ(name, "untouched") << c.dir;
  }
}

}  // namespace
}  // namespace pc
