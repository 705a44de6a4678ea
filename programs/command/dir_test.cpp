/*
 * Checks DIR's text at two levels. The DirLine and WideCell cases feed in hand-made entries and
 * need no machine. The DirCommand tests build a TestPc over host files and collect the output
 * through Dir. The host may return entries in any order, so rows are searched for in the text
 * rather than compared as one whole listing.
 */
#include "programs/command/dir.h"

#include <gtest/gtest.h>

#include "tests/kit/test_pc.h"

namespace {

// Packs the fields as DirLine unpacks them, with the date in the high word: 1994-05-31 6:22 gives
// 0x1CBF32C0. Seconds stay 0.
uint32_t Stamp(int y, int mo, int d, int h, int mi) {
  return uint32_t((y - 1980) << 9 | mo << 5 | d) << 16 | uint32_t(h << 11 | mi << 5);
}

TEST(DirLine, EntriesComeInTheColumnsOfDos) {
  struct Case {
    pc::command::DirEntryLine entry;
    const char* line;
  };
  // The rows reach the limits: midnight and noon both show 12, 2107 is the last year seven bits
  // hold (1980 + 127) and shows as 07, and 0xFFFFFFFF takes 13 of the 14 size columns.
  const Case cases[] = {
      {{"COMMAND.COM", false, 54645, Stamp(1994, 5, 31, 6, 22)}, "COMMAND  COM        54,645 05-31-94   6:22a"},
      {{"DOS", true, 0, Stamp(1995, 6, 8, 21, 43)}, "DOS          <DIR>         06-08-95   9:43p"},
      {{".", true, 0, Stamp(2000, 1, 1, 0, 0)}, ".            <DIR>         01-01-00  12:00a"},
      {{"..", true, 0, Stamp(2000, 1, 1, 12, 5)}, "..           <DIR>         01-01-00  12:05p"},
      {{"A.B", false, 0, Stamp(2107, 12, 31, 23, 59)}, "A        B               0 12-31-07  11:59p"},
      {{"BIG", false, 0xFFFFFFFF, Stamp(1980, 1, 1, 0, 0)}, "BIG          4,294,967,295 01-01-80  12:00a"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::command::DirLine(c.entry), c.line) << c.entry.name;
  EXPECT_EQ(pc::command::WideCell({"DOS", true}), "[DOS]           ");
  EXPECT_EQ(pc::command::WideCell({"A.TXT", false}), "A.TXT           ");
}

// DirCommand's return value is dropped. A TestPc must exist in the caller, since the drives come
// from there.
std::string Dir(std::string_view args) {
  std::string out;
  pc::command::DirCommand(args, [&](std::string_view s) { out += s; });
  return out;
}

TEST(DirCommand, ListsVisibleEntriesWithTotalsAndTheFreeSpace) {
  testkit::TestPc pc({.drives = {{.letter = 'C', .label = "WORK", .freeBytes = 123456789}, {.letter = 'D'}}});
  pc.WriteHostFile('C', "a.txt", "12345");
  pc.WriteHostFile('C', "b.txt", std::string(2000, 'x'));
  pc.WriteHostFile('C', ".hidden", "secret");
  pc.MakeHostDir('C', "sub");
  std::string out = Dir("C:\\");
  EXPECT_EQ(out.substr(0, out.find("\r\n\r\n", 2) + 4), "\r\n Volume in drive C is WORK\r\n Directory of C:\\\r\n\r\n");
  // The leading line break ties each match to the start of a row.
  EXPECT_NE(out.find("\r\nA        TXT             5 "), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nB        TXT         2,000 "), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nSUB          <DIR>         "), std::string::npos) << out;
  EXPECT_EQ(out.find("_"), std::string::npos) << "hidden files are not listed";
  // SUB is the third "file"; the bytes are 5 + 2000.
  EXPECT_NE(out.find("\r\n        3 file(s)          2,005 bytes\r\n"
                     "                     123,456,789 bytes free\r\n"),
            std::string::npos)
      << out;

  std::string sub = Dir("SUB");
  EXPECT_NE(sub.find(" Directory of C:\\SUB\r\n"), std::string::npos) << sub;
  EXPECT_NE(sub.find("\r\n.            <DIR>  "), std::string::npos) << sub;
  // The two entries of an empty subdirectory are "." and "..".
  EXPECT_NE(sub.find("        2 file(s)              0 bytes"), std::string::npos) << sub;

  std::string wide = Dir("*.TXT /W");
  // Either file may come first, so the row starts at the smaller position.
  size_t row = wide.find("A.TXT  ") < wide.find("B.TXT  ") ? wide.find("A.TXT  ") : wide.find("B.TXT  ");
  ASSERT_NE(row, std::string::npos) << wide;
  EXPECT_EQ(wide.substr(row + 32, 2), "\r\n") << "two cells of 16 in one row: " << wide;
  EXPECT_NE(Dir("D:").find(" Volume in drive D has no label\r\n"), std::string::npos);
  EXPECT_NE(Dir("*.XYZ").find("File not found\r\n"), std::string::npos);
  // The whole output is compared, because the drive is checked before any heading is written.
  EXPECT_EQ(Dir("Q:\\"), "Invalid drive specification\r\n");
}

TEST(DirCommand, ListsTheCurrentDirectoryWhenNoneIsNamed) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "a.txt", "12345");
  pc.MakeHostDir('C', "sub");
  // In a root "." has no attributes of its own; DIR still means the root.
  for (const char* args : {"", "/W", ".", "C:", "SUB\\.."}) {
    std::string out = Dir(args);
    EXPECT_NE(out.find(" Directory of C:\\\r\n"), std::string::npos) << "DIR " << args << ": " << out;
    // Two spellings, because /W prints A.TXT in one piece while the normal form splits it into
    // columns.
    EXPECT_TRUE(out.find("\r\nA        TXT ") != std::string::npos || out.find("A.TXT ") != std::string::npos)
        << "DIR " << args << ": " << out;
    EXPECT_EQ(out.find("File not found"), std::string::npos) << "DIR " << args << ": " << out;
  }
}

}  // namespace
