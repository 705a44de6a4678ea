// Member names of archives as the names they get below the target.
#include <gtest/gtest.h>

#include <zip.h>

#include "programs/archivers/dos_io.h"
#include "programs/archivers/members.h"

namespace pc::archivers {
namespace {

TEST(SafeMemberPath, NamesBecomeDosNamesAndNeverLeaveTheTarget) {
  // A leading separator is dropped, as other extractors drop it: the name
  // stays below the target.
  struct Case {
    std::string member, path;  // path empty: refused
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"docs/sub/a.txt", "DOCS\\SUB\\A.TXT"},
      {"docs\\a.txt", "DOCS\\A.TXT"},
      {"./a.txt", "A.TXT"},
      {"a long name.text", "A_LONG_N.TEX"},
      {"archive.tar.gz", "ARCHIVE_.GZ"},
      {std::string("ok\x01\x02.txt"), "OK__.TXT"},
      {std::string("\x7f"), "_"},
      {std::string("caf\x82.txt"), "CAF\x82.TXT"},
      {std::string("caf\xc3\xa9.txt"), "CAF__.TXT"},
      {".profile", "_.PRO"},
      {"dir/", "DIR"},
      {"../../X", ""},
      {"..\\..\\X", ""},
      {"a/../../b", ""},
      {"a/..", ""},
      {"C:\\X", ""},
      {"C:X", ""},
      {"/etc/passwd", "ETC\\PASSWD"},
      {"//abs.txt", "ABS.TXT"},
      {"\\X", "X"},
      {"/../X", ""},
      {"con", ""},
      {"docs/Aux.txt", ""},
      {"lpt1", ""},
      {"com10", "COM10"},
      {"console.txt", "CONSOLE.TXT"},
      {"", ""},
      {"./", ""},
      {"/C:/x", ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(SafeMemberPath(c.member, why), c.path) << c.member;
    EXPECT_EQ(why.empty(), !c.path.empty()) << c.member;
  }
}

TEST(SafeMemberPath, WithLongNamesTheStoredNamesStandAsTheyAreAndStillNeverLeaveTheTarget) {
  struct Case {
    std::string member, path, why;  // path empty: refused for `why`
  } cases[] = {
      {"Docs/Notes From Meeting.txt", "Docs\\Notes From Meeting.txt", ""},
      {"archive.tar.gz", "archive.tar.gz", ""},
      {"Makefile", "Makefile", ""},
      {".profile", ".profile", ""},
      {"caf\xc3\xa9/cr\xc3\xa8me.txt", "caf\xc3\xa9\\cr\xc3\xa8me.txt", ""},
      {"bad\xff\xfe.txt", "bad\xff\xfe.txt", ""},                            // no UTF-8: the bytes as they are
      {std::string("\x01\x1b[2J.txt"), std::string("\x01\x1b[2J.txt"), ""},  // the host holds them
      {"/etc/passwd", "etc\\passwd", ""},
      {"a/./b//c", "a\\b\\c", ""},
      {"x/.:/y", "x\\.:\\y", ""},
      {"../../X", "", "leaves the target directory"},
      {"a/../b", "", "leaves the target directory"},
      {"C:\\X", "", "names a drive"},
      {"//c:/x", "", "names a drive"},
      {"./C:x", "", "names a drive"},  // found by the fuzzer: a drive behind a dropped "."
      {"docs/Aux.txt", "", "is the name of a DOS device"},
      {"clock$.txt", "", "is the name of a DOS device"},
      {"emmxxxx0", "emmxxxx0", ""},  // a device only where the PC has EMS, which this one has not
      {"lpt4", "lpt4", ""},
      {"com10", "com10", ""},
      {std::string("nul\0tail.txt", 12), "", "its name holds a NUL byte, which no host name can"},
      {std::string(255, 'n'), std::string(255, 'n'), ""},
      {std::string(256, 'n'), "", "a name in it is longer than the host takes (255 bytes)"},
      {"", "", "empty name"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(SafeMemberPath(c.member, NameRules::Long, why), c.path) << c.member;
    EXPECT_EQ(why, c.why) << c.member;
  }
  // A file system that takes shorter names.
  std::string why;
  EXPECT_EQ(SafeMemberPath("a/" + std::string(20, 'x'), NameRules::Long, why, 14), "");
  EXPECT_EQ(why, "a name in it is longer than the host takes (14 bytes)");
}

TEST(ZipHostName, FlaggedNamesAreUtf8AndTheOthersAreReadAsUnzipReadsThem) {
  struct Case {
    std::string raw, strict;  // strict: as the library reads the name by the format
    uint8_t madeBy;
    std::string host;
  } cases[] = {
      {"plain.txt", "plain.txt", ZIP_OPSYS_DOS, "plain.txt"},
      // Flagged UTF-8: the library reads it alike both ways.
      {"caf\xc3\xa9", "caf\xc3\xa9", ZIP_OPSYS_DOS, "caf\xc3\xa9"},
      // No flag, from DOS or OS/2: CP437.
      {"caf\x82 \xb3", "caf\xc3\xa9 \xe2\x94\x82", ZIP_OPSYS_DOS, "caf\xc3\xa9 \xe2\x94\x82"},
      {"caf\x82", "caf\xc3\xa9", ZIP_OPSYS_OS_2, "caf\xc3\xa9"},
      // No flag, from Unix or Windows NT: the bytes as they stand.
      {"caf\xc3\xa9", "caf\xe2\x94\x9c\xe2\x8c\x90", ZIP_OPSYS_UNIX, "caf\xc3\xa9"},
      {"caf\x82", "caf\xc3\xa9", ZIP_OPSYS_WINDOWS_NTFS, "caf\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipHostName(c.raw, c.strict, c.madeBy), c.host) << c.raw;
  // Control bytes stay what they are; the rest of CP437 is its glyphs.
  EXPECT_EQ(Cp437NameToUtf8("\x01a\x7f\xe1\xff"), "\x01a\x7f\xc3\x9f\xc2\xa0");
}

}  // namespace
}  // namespace pc::archivers

namespace pc::archivers {
namespace {

TEST(Shown, NamesAreShownInCodePage437WithoutControlBytes) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Caf\xc3\xa9 menu.txt", "Caf\x82 menu.txt"},  // UTF-8: CP437's own glyph
      {"\xe2\x82\xac.txt", "?.txt"},                 // no such glyph in CP437
      {"caf\x82.txt", "caf\x82.txt"},                // no UTF-8: the bytes as CP437
      {"\x1b[2J\x07", "?[2J?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace pc::archivers
