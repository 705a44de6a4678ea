/*
 * Checks the brief and full line formats and the case rule they share against literal expected
 * lines. One table runs each entry through both formats with the same time stamp, and two smaller
 * tests cover stored case and attribute combinations.
 */
#include "settings/file_pane_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn {
namespace {

// 28 March 1994 (a Monday), 14:05:08.
constexpr uint32_t kStamp = 0x1C7C70A4;
// The length is given because the text begins with a zero byte, which would otherwise end the
// string at once.
const std::string kMark("\0\x11", 2);

// One entry and its expected lines; an empty full text means that only the brief line is checked.
struct LineCase {
  uint8_t attr;
  uint32_t size;
  const char* name;
  bool upperCaseNames;
  const char* brief;
  std::string full;
  uint8_t isDirLike;
};

// Sizes in K are cut, not rounded: 0xFFFFFFFF bytes is just under 4,194,304K and shows as
// 4,194,303K. The last two rows check code page 437 letters, where 0x8E, 0x99 and 0x9A become
// 0x84, 0x94 and 0x81 in small letters.
TEST(FilePaneLines, BothStylesShowDrivesDirectoriesAndFilesAsLaidOut) {
  // clang-format off
  //   attr  size  name          caps   brief           full                                                          dir
  const LineCase cases[] = {
      {0xF0, 0,    "C",          false, "C:",           "C:" + kMark + " Disk Drive",                                   1},
      {0x10, 0,    "SOME.DIR",   false, "SOME.DIR",     "SOME.DIR    " + kMark + " Directory created 03-28-1994 02:05:08 PM Monday", 1},
      {0x12, 0,    "HIDDEN",     false, "HIDDEN",       "HIDDEN      " + kMark + " Directory created 03-28-1994 02:05:08 PM Monday", 1},
      {0x20, 1234, "README.TXT", false, "README  .TXT", "README  .TXT       1,234   ...A  03-28-1994 02:05:08 PM MONDAY",   0},
      {0x00, 1234, "README.TXT", false, "readme  .txt", "readme  .txt       1,234   ....  03-28-1994 02:05:08 pm monday",   0},
      {0x00, 1234, "README.TXT", true,  "README  .TXT", "README  .TXT       1,234   ....  03-28-1994 02:05:08 PM MONDAY",   0},
      {0x21, 0,    "KVN",        false, "kvn     .   ", "kvn     .              0   r..a  03-28-1994 02:05:08 pm monday",   0},
      {0x20, 1u << 30, "DVD.ISO",  false, "DVD     .ISO", "DVD     .ISO  1,048,576K   ...A  03-28-1994 02:05:08 PM MONDAY",   0},
      {0x00, 0xFFFFFFFF, "DISK.IMG", false, "disk    .img", "disk    .img  4,194,303K   ....  03-28-1994 02:05:08 pm monday", 0},
      {0x20, 0,    "\x8E\x99.\x9A", false, "\x8E\x99      .\x9A  ", "", 0},
      {0x01, 0,    "\x8E\x99.\x9A", false, "\x84\x94      .\x81  ", "", 0},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    // The stamp's high word 0x1C7C is year 14 after 1980, month 3, day 28; the low word 0x70A4 is
    // 14:05 and 4 units of two seconds.
    FileLineEntry entry{c.attr, kStamp, c.size, c.name};
    // 9 is neither valid answer, so a format that forgets to set the flag is caught; it is set
    // again before the full line.
    uint8_t isDirLike = 9;
    std::string text;
    BriefFileLine(entry, c.upperCaseNames, isDirLike, text);
    EXPECT_EQ(text, c.brief) << c.name << " attr " << int(c.attr);
    EXPECT_EQ(isDirLike, c.isDirLike) << c.name;
    EXPECT_LE(text.size(), size_t(kBriefLineWidth)) << c.name;
    if (c.full.empty()) continue;
    isDirLike = 9;
    FullFileLine(entry, c.upperCaseNames, isDirLike, text);
    EXPECT_EQ(text, c.full) << c.name << " attr " << int(c.attr);
    EXPECT_EQ(isDirLike, c.isDirLike) << c.name;
    EXPECT_LE(text.size(), size_t(kFullLineWidth)) << c.name;
  }
}

// The directory is run with capitals off and the drive with capitals on, so neither setting may
// touch the name.
TEST(FilePaneLines, DirectoryAndDriveLinesKeepTheirStoredCase) {
  uint8_t isDirLike = 0;
  std::string text;
  BriefFileLine({0x10, kStamp, 0, "MiXed"}, false, isDirLike, text);
  EXPECT_EQ(text, "MiXed");
  FullFileLine({0xF0, kStamp, 0, "d"}, true, isDirLike, text);
  EXPECT_EQ(text, "d:" + kMark + " Disk Drive");
}

TEST(FilePaneLines, CaseRuleFollowsTheArchiveBitAndCapsLock) {
  struct Case {
    uint8_t attr;
    bool caps;
    const char* shown;
  };
  // clang-format off
  //        attr  caps   shown
  const Case cases[] = {
      {0x20, false, "README.TXT"},
      {0x00, false, "readme.txt"},
      {0x21, false, "readme.txt"},
      {0x22, false, "readme.txt"},
      {0x00, true,  "README.TXT"},
      {0x27, true,  "README.TXT"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // 0x21 and 0x22 have the archive bit together with another one and still give small letters;
    // with caps on, even 0x27 gives capitals.
    EXPECT_EQ(ApplyFileCase("ReadMe.txt", c.attr, c.caps), c.shown) << "attr " << int(c.attr) << " caps " << c.caps;
  }
}

}  // namespace
}  // namespace kvn
