// Member names of archives as the names they get below the target.
#include <gtest/gtest.h>

#include "pc/archivers/members.h"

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
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(SafeMemberPath(c.member, why), c.path) << c.member;
    EXPECT_EQ(why.empty(), !c.path.empty()) << c.member;
  }
}

}  // namespace
}  // namespace pc::archivers
