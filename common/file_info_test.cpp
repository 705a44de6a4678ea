/*
 * Checks the file description texts against literal expected strings. The first tests call the
 * formatting helpers directly with made-up values. The fixture tests go through the emulated PC: a
 * file is made on the host, stamped and given attributes through DOS, and then described by path.
 * Expected lines are compared in full where the stamp is chosen by the test, and by column where
 * it is not.
 */
#include "common/file_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

// A packed DOS time counts seconds in steps of two, so the tests here use even seconds that
// survive the packing.
uint32_t Stamp(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
  return pc::PackDosTime({uint16_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s)});
}

TEST(FileInfoTexts, TwoDigitsAttrTextAndProgramFiles) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(12), "12");
  EXPECT_EQ(TwoDigits(100), "100");
  EXPECT_EQ(TwoDigits(1994), "1994");
  EXPECT_EQ(AttrText(0x21), "R..A");
  EXPECT_EQ(AttrText(0x00), "....");
  EXPECT_EQ(AttrText(0x3F), "RHSA");
  // Bits 08h and 10h have no letter, so an attribute made of just these two shows four dots.
  EXPECT_EQ(AttrText(0x18), "....");
  for (const char* name : {"run.exe", "X.Com", "C:\\DOS\\EDIT.COM"}) EXPECT_TRUE(IsProgramFile(name)) << name;
  // The extension must come from the last part of the path: the dot in the folder EXE.DIR does not
  // count, and a bare COM is a name without an extension.
  for (const char* name : {"RUN.BAT", "README", "C:\\EXE.DIR\\FILE", "COM"}) EXPECT_FALSE(IsProgramFile(name)) << name;
}

// Hour 14 shows as 14 - 12 = 02 PM, while hours 0 and 12 both show as 12. The blank after AM or PM
// stays even without the day name. 2107 is the last year a DOS date can hold, 1980 + 127.
TEST(FileInfoTexts, DateTimeTextRunsOnATwelveHourClock) {
  struct Case {
    uint32_t stamp;
    bool withDay;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
    {Stamp(1994, 3, 28, 14, 5, 8),  true,  "03-28-1994 02:05:08 PM Monday"},
    {Stamp(1994, 3, 28, 14, 5, 8),  false, "03-28-1994 02:05:08 PM "},
    {Stamp(2000, 1, 1, 0, 0, 0),    false, "01-01-2000 12:00:00 AM "},
    {Stamp(2000, 1, 1, 12, 0, 0),   false, "01-01-2000 12:00:00 PM "},
    {Stamp(2000, 1, 1, 13, 0, 0),   false, "01-01-2000 01:00:00 PM "},
    {Stamp(2000, 1, 1, 11, 59, 58), true,  "01-01-2000 11:59:58 AM Saturday"},
    {Stamp(2107, 12, 31, 23, 59, 58), true, "12-31-2107 11:59:58 PM Saturday"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(DateTimeText(c.stamp, c.withDay), c.expected) << c.expected;
}

// A size keeps its 11 columns: bytes while they fit, then whole kilobytes,
// then whole megabytes, with the unit in the last column.
TEST(FileInfoTexts, SizeTextKeepsElevenColumns) {
  // clang-format off
  const std::pair<uint64_t, const char*> cases[] = {
    {0,                        "          0"},
    {999'999'999,              "999,999,999"},
    {1'000'000'000,            "   976,562K"},
    {1ull << 30,               " 1,048,576K"},
    {0xFFFF'FFFF,              " 4,194,303K"},
    {99'999'999ull * 1024,     "99,999,999K"},
    {100'000'000ull * 1024,    "    97,656M"},
    {8'000'000'000'000ull,     " 7,629,394M"},
  };
  // clang-format on
  for (auto [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

class FileInfoLineTest : public ::testing::Test {
 protected:
  // A file made on the host, then stamped and given attributes through DOS.
  void Make(const char* hostName, std::string_view contents, uint32_t stamp, uint8_t attr, uint64_t sparseSize = 0) {
    pc_.WriteHostFile('C', hostName, contents);
    // Grows the file without writing its bytes. This comes before the stamping, because a resize
    // changes the modification time.
    if (sparseSize) std::filesystem::resize_file(pc_.HostPath('C', hostName), sparseSize);
    std::string dos = std::string("C:\\") + hostName;
    uint16_t h = 0;
    ASSERT_EQ(pc::OpenFile(dos, pc::kOpenReadWrite, h), 0);
    ASSERT_EQ(pc::SetFileTime(h, stamp), 0);
    ASSERT_EQ(pc::CloseFile(h), 0);
    // Attributes go on last, since a read-only file could not be opened for writing above. The
    // outcome is kept rather than asserted, so a test can pass over attributes the host cannot
    // store.
    attrSet_ = pc::SetFileAttr(dos, attr) == pc::kDosOk;
    pc::DosError();
  }
  testkit::TestPc pc_;
  bool attrSet_ = false;
};

TEST_F(FileInfoLineTest, DescribesFilesInFixedColumns) {
  struct Case {
    const char* host;
    uint64_t size;
    uint8_t attr;
    bool withDay;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
    {"kvn.exe",   5120,        0x20, false, "KVN     .EXE       5,120   ...A  03-28-1994 02:05:08 PM"},
    {"kvn.exe",   5120,        0x20, true,  "KVN     .EXE       5,120   ...A  03-28-1994 02:05:08 PM Monday"},
    {"readme",    0,           0x20, false, "README  .              0   ...A  03-28-1994 02:05:08 PM"},
    {"big.dat",   123456789,   0x20, false, "BIG     .DAT 123,456,789   ...A  03-28-1994 02:05:08 PM"},
    {"huge.dat",  1500000000,  0x20, false, "HUGE    .DAT  1,464,843K   ...A  03-28-1994 02:05:08 PM"},
    {"disk.img",  5ull << 30,  0x20, false, "DISK    .IMG  4,194,303K   ...A  03-28-1994 02:05:08 PM"},
    {"ro.txt",    1,           0x21, false, "RO      .TXT           1   R..A  03-28-1994 02:05:08 PM"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Sizes above 10000 are made by resizing an empty file, so the gigabyte cases need no such
    // buffer. The 5 GB case shows 4,194,303K, which is FFFFFFFFh / 1024: the size found through
    // DOS stops at 32 bits.
    bool sparse = c.size > 10000;
    Make(c.host, std::string(sparse ? 0 : c.size, 'x'), Stamp(1994, 3, 28, 14, 5, 8), 0x20, sparse ? c.size : 0);
    ASSERT_EQ(pc::SetFileAttr(std::string("C:\\") + c.host, c.attr), 0);
    std::string line = FileInfoLine(std::string("C:\\") + c.host, c.withDay);
    EXPECT_EQ(line, c.expected) << c.host;
    // Day names differ in length, so the fixed width holds just for the line without one.
    if (!c.withDay) {
      EXPECT_EQ(line.size(), 55u) << c.host;
    }
  }
}

TEST_F(FileInfoLineTest, LeavesEveryAttributeAsItWas) {
  // Hidden and system need the host's extended attributes; read-only does not.
  for (uint8_t attr : {uint8_t(0x21), uint8_t(0x01), uint8_t(0x27), uint8_t(0x23), uint8_t(0x00)}) {
    Make("keep.sys", "data", Stamp(2001, 9, 9, 9, 9, 10), attr);
    if (!attrSet_) continue;
    uint8_t before = 0;
    ASSERT_EQ(pc::GetFileAttr("C:\\KEEP.SYS", before), 0);
    std::string line = FileInfoLine("C:\\KEEP.SYS", false);
    // Name, dot, extension and blank take 13 columns, the size 11 and three blanks follow, so the
    // attributes start at 27 and, after two more blanks, the date at 33.
    EXPECT_EQ(line.substr(27, 4), AttrText(before)) << int(attr);
    EXPECT_EQ(line.substr(33), "09-09-2001 09:09:10 AM") << int(attr);
    uint8_t after = 0;
    ASSERT_EQ(pc::GetFileAttr("C:\\KEEP.SYS", after), 0);
    EXPECT_EQ(after, before) << int(attr);
    EXPECT_EQ(pc::DosError(), 0) << int(attr);
    // Clears read-only so that the next round can open the same file for writing.
    ASSERT_EQ(pc::SetFileAttr("C:\\KEEP.SYS", 0x20), 0);
  }
}

TEST_F(FileInfoLineTest, DescribesADirectoryByItsEntry) {
  pc_.MakeHostDir('C', "subdir");
  std::string line = FileInfoLine("C:\\SUBDIR", false);
  // 8 columns of name, 23 of directory text and 22 of date and time make 53.
  ASSERT_EQ(line.size(), 53u) << line;
  EXPECT_EQ(line.substr(0, 31), "SUBDIR   \x11 Directory created   ");
  // The folder carries the moment it was made, so the test checks the shape: the date fills
  // columns 31 to 40 and a blank follows.
  EXPECT_EQ(line.substr(41, 1), " ");
  EXPECT_TRUE(line.ends_with(" AM") || line.ends_with(" PM")) << line;
  std::string withDay = FileInfoLine("C:\\SUBDIR", true);
  EXPECT_EQ(withDay.substr(0, 53), line);
  EXPECT_GT(withDay.size(), 54u);
}

TEST_F(FileInfoLineTest, NameThatDoesNotExistGivesAnEmptyLine) {
  EXPECT_EQ(FileInfoLine("C:\\NOTHERE.TXT", false), "");
  EXPECT_EQ(FileInfoLine("Q:\\X", true), "");
  // The failed searches must leave no pending DOS error for the caller to trip over.
  EXPECT_EQ(pc::DosError(), 0);
}

}  // namespace
}  // namespace common
