#include "kit/browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

constexpr PageColors kColors{};

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

// The text of a row's first `n` cells as CP437 bytes.
std::string Cells(const testkit::TestPc& pc, int row, int n = 80) { return pc.RowBytes(row).substr(0, size_t(n)); }
std::string Padded(std::string s) { return s.append(80 - s.size(), ' '); }

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCommandTables(); }
  void TearDown() override { ResetCommandTables(); }
};

// One fixture of edge cases, each shown in the text view: what rows 2 and 3
// hold, and what the header says of the size.
TEST_F(BrowserTest, ShowsEachKindOfFileAsText) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> rows;  // rows 2.. as CP437 bytes, padded to 80
  };
  const Case cases[] = {
      {"empty", "", {"", ""}},
      {"no final newline", "one\ntwo", {"one", "two", ""}},
      {"LF", "one\ntwo\n", {"one", "two", ""}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"a lone CR stays a glyph", "a\rb\r\n", {"a\rb", ""}},
      {"tabs to every 8th column", "a\tb\tc\n\tx\n", {"a       b       c", "        x"}},
      {"empty lines", "\n\n\nx", {"", "", "", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "f.txt", c.contents);
    Browser b;
    ASSERT_EQ(b.Open("C:\\F.TXT"), 0);
    b.Draw();
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(Cells(pc, int(i) + 2), Padded(c.rows[i])) << "row " << i + 2;
    EXPECT_NE(pc.Row(1).find(std::to_string(c.contents.size()) + " bytes"), std::string::npos) << pc.Row(1);
  }
}

// Every byte value reaches the screen as its own glyph, in the text view
// (LF ends the line, tab is expanded) and in the hex view.
TEST_F(BrowserTest, ShowsEveryByteValueAsItsGlyph) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "bytes.bin", AllBytes());
  Browser b;
  ASSERT_EQ(b.Open("C:\\BYTES.BIN"), 0);
  b.Draw();
  // Bytes 00h..08h, then the tab out to column 16, then 0Ah ends the line.
  std::string first = Cells(pc, 2, 16);
  EXPECT_EQ(first, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08", 9) + std::string(7, ' '));
  std::string second = Cells(pc, 3);
  EXPECT_EQ(second.substr(0, 10), std::string("\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14", 10));
  ASSERT_TRUE(b.HandleCommand(cmd::kHexToggle));
  b.Draw();
  EXPECT_EQ(Cells(pc, 2, 60), "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ");
  EXPECT_EQ(Cells(pc, 17, 78).substr(0, 10), "000000F0  ");
  EXPECT_EQ(Cells(pc, 17).substr(61, 16), AllBytes().substr(0xF0, 16));
  EXPECT_EQ(Cells(pc, 18), std::string(80, ' '));
}

// Long lines scroll sideways; a line longer than the widest piece goes on
// in the next row, so nothing of it is out of reach.
TEST_F(BrowserTest, ScrollsLongLinesSideways) {
  testkit::TestPc pc;
  std::string line;
  for (int i = 0; i < 300; ++i) line += char('A' + i % 26);
  pc.WriteHostFile('C', "long.txt", line + "\nend\n");
  Browser b;
  ASSERT_EQ(b.Open("C:\\LONG.TXT"), 0);
  b.HandleCommand(cmd::kWordRight);
  b.HandleCommand(cmd::kRight);
  b.Draw();
  EXPECT_EQ(Cells(pc, 2), line.substr(41, 80));
  EXPECT_NE(pc.Row(1).find("Col 42"), std::string::npos);
  EXPECT_EQ(Cells(pc, 3), Padded(""));  // "end" is left of the view
  b.HandleCommand(cmd::kHome);
  b.Draw();
  EXPECT_EQ(Cells(pc, 3), Padded("end"));

  std::string huge(FileWindow::kMaxPiece + 10, 'x');
  pc.WriteHostFile('C', "huge.txt", huge + "\nz");
  Browser h;
  ASSERT_EQ(h.Open("C:\\HUGE.TXT"), 0);
  h.Draw();
  EXPECT_EQ(Cells(pc, 3), Padded(std::string(10, 'x')));
  EXPECT_EQ(Cells(pc, 4), Padded("z"));
}

// Down, PgDn and End stop with the last line on the bottom row; up again
// comes back through the same lines with their numbers.
TEST_F(BrowserTest, MovesThroughLinesKeepingTheirNumbers) {
  testkit::TestPc pc;
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  pc.WriteHostFile('C', "n.txt", text);
  Browser b;
  ASSERT_EQ(b.Open("C:\\N.TXT"), 0);
  const int rows = ScreenHeight() - 2;
  b.HandleCommand(cmd::kDown);
  b.HandleCommand(cmd::kPageDown);
  EXPECT_EQ(b.TopLine(), uint32_t(2 + rows));
  b.HandleCommand(cmd::kLast);
  b.Draw();
  EXPECT_EQ(Cells(pc, ScreenHeight() - 1), Padded("line 100"));
  EXPECT_EQ(b.TopLine(), uint32_t(100 - rows + 1));
  b.HandleCommand(cmd::kDown);
  EXPECT_EQ(b.TopLine(), uint32_t(100 - rows + 1));
  for (int i = 0; i < 5; ++i) b.HandleCommand(cmd::kPageUp);
  EXPECT_EQ(b.Top(), 0u);
  EXPECT_EQ(b.TopLine(), 1u);
}

// Searches go forward and back in either case and light the text found;
// the line and offset jumps land where they say.
TEST_F(BrowserTest, FindsTextAndJumpsToLinesAndOffsets) {
  testkit::TestPc pc;
  std::string text;
  for (int i = 1; i <= 60; ++i) text += (i == 10 || i == 50 ? "here is the Needle\n" : "hay\n");
  pc.WriteHostFile('C', "s.txt", text);
  Browser b;
  ASSERT_EQ(b.Open("C:\\S.TXT"), 0);
  pc.Type("needle");
  pc.Key(key::kEnter);
  b.HandleCommand(cmd::kFind);
  b.Draw();
  EXPECT_EQ(b.TopLine(), 1u);  // line 10 was already on the screen
  EXPECT_EQ(pc.Attrs(11, 12, 8), "1E 4F 4F 4F 4F 4F 4F 1E");
  b.HandleCommand(cmd::kFindNext);
  EXPECT_EQ(b.TopLine(), 60u - uint32_t(ScreenHeight() - 2) + 1);  // the last page
  pc.Key(key::kEnter);                                             // the same text, backward
  b.HandleCommand(cmd::kFindBack);
  b.HandleCommand(cmd::kFindNext);  // nothing before line 10 any more
  b.Draw();
  EXPECT_NE(pc.Row(ScreenHeight()).find("NOT FOUND"), std::string::npos);

  struct Jump {
    const char* typed;
    uint32_t top;
    uint32_t line;
  };
  const Jump jumps[] = {{"5", 16, 5}, {"0x10", 16, 5}, {"13h", 16, 5}, {"1", 0, 1}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.typed);
    pc.Key(0x1519);  // Ctrl+Y: an empty field
    pc.Type(j.typed);
    pc.Key(key::kEnter);
    b.HandleCommand(cmd::kGoto);
    EXPECT_EQ(b.Top(), j.top);
    EXPECT_EQ(b.TopLine(), j.line);
  }
  pc.Type("zz");
  pc.Key(key::kEnter);
  b.HandleCommand(cmd::kGoto);
  b.Draw();
  EXPECT_NE(pc.Row(ScreenHeight()).find("NOT A LINE NUMBER"), std::string::npos);
}

// A 2 GB file (sparse: no disk is used) opens at once, and End shows its
// last bytes at once: the browser reads only the windows it shows.
TEST_F(BrowserTest, OpensATwoGigabyteFileAndGoesToItsEndAtOnce) {
  testkit::TestPc pc;
  const std::string host = pc.HostPath('C', "big.dat");
  int fd = ::open(host.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const off_t size = off_t(1) << 31;
  const char tail[] = "\nlast line of the big file";
  ASSERT_EQ(::pwrite(fd, "first", 5, 0), 5);
  ASSERT_EQ(::pwrite(fd, tail, sizeof tail - 1, size - off_t(sizeof tail - 1)), ssize_t(sizeof tail - 1));
  ::close(fd);

  auto begin = std::chrono::steady_clock::now();
  Browser b;
  ASSERT_EQ(b.Open("C:\\BIG.DAT"), 0);
  EXPECT_EQ(b.File().Size(), uint32_t(size));
  b.HandleCommand(cmd::kLast);
  b.Draw();
  EXPECT_EQ(Cells(pc, ScreenHeight() - 1), Padded("last line of the big file"));
  EXPECT_NE(pc.Row(1).find("100%"), std::string::npos);
  b.HandleCommand(cmd::kPageUp);
  b.HandleCommand(cmd::kHexToggle);
  b.HandleCommand(cmd::kLast);
  b.Draw();
  EXPECT_EQ(Cells(pc, ScreenHeight() - 1, 8), "7FFFFFF0");
  b.HandleCommand(cmd::kFirst);
  b.HandleCommand(cmd::kHexToggle);
  b.Draw();
  EXPECT_EQ(Cells(pc, 2, 5), "first");
  // Generous: the point is not reading 2 GB, which takes many seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
}

// Run through the keys: Esc gives the screen back as it was; F1 goes to
// the help handler of the browser's table.
TEST_F(BrowserTest, RunGivesTheScreenBackAndCallsTheHelpHandler) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "a.txt", "alpha\n");
  FillCells(1, 1, ScreenWidth() * ScreenHeight(), 0xB0, 0x17);
  int helped = 0;
  Commands(TableKind::Browser).SetHelpHandler([&] { ++helped; });
  pc.Keys({key::kF1, key::kDown, key::kEsc});
  EXPECT_EQ(BrowseFile("C:\\A.TXT", kColors), 0);
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(pc.Char(2, 1), 0xB0);
  EXPECT_EQ(pc.Attr(2, 1), 0x17);
  EXPECT_EQ(BrowseFile("C:\\NONE.TXT", kColors), 2);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

}  // namespace
}  // namespace kit
