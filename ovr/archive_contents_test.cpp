// The archive contents window on the headless PC: archives made by the
// host's zip and by our LHARC, and damaged ones.
#include "ovr/archive_contents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/archivers/programs.h"
#include "pc/console/headless.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;

class ArchiveContents : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::Commands(kit::TableKind::PickList).EnableMouse(true);
    pc_.WriteHostFile('C', "docs/readme.txt", "first line\r\n\tindented\r\nlast line");
    pc_.WriteHostFile('C', "docs/data.bin", std::string(20000, 'x'));
  }
  void TearDown() override {
    pc::headless::SetWaitHook({});
    kit::ResetCommandTables();
  }
  // Runs the window; at each wait for a key the screen is kept and the next
  // key given.
  std::vector<std::string> Run(std::string_view name, std::deque<uint16_t> keys) {
    std::vector<std::string> screens;
    bottomAttrs_.clear();
    pc::headless::SetWaitHook([&] {
      screens.push_back(pc_.Screen());
      bottomAttrs_.push_back(pc_.Attr(25, 2));
      if (keys.empty()) return false;
      pc_.Key(keys.front());
      keys.pop_front();
      return true;
    });
    ShowArchiveContents(name);
    pc::headless::SetWaitHook({});
    return screens;
  }
  testkit::TestPc pc_{{.terminalRows = 25}};
  std::vector<uint8_t> bottomAttrs_;  // of the bottom row's second cell, at each wait
};

TEST_F(ArchiveContents, AZipOfTheHostsZipListsItsMembersAndTotals) {
  std::string dir = pc_.HostPath('C', "docs");
  ASSERT_EQ(std::system(("cd " + dir + " && zip -q ../made.zip readme.txt data.bin").c_str()), 0);
  std::vector<std::string> screens = Run("C:\\MADE.ZIP", {kEsc});
  ASSERT_FALSE(screens.empty());
  const std::string& s = screens.front();
  for (const char* text : {" MADE.ZIP ", "Name", "Packed", "Ratio", "Method", "readme.txt", "data.bin", "20,000",
                           "Deflated", "2 files  20,", " bytes, packed "})
    EXPECT_NE(s.find(text), std::string::npos) << text << " missing from\n" << s;
}

TEST_F(ArchiveContents, EnterOnAMemberShowsItsText) {
  ASSERT_EQ(pc::archivers::RunLharc({"a", "C:\\DOCS.LZH", "C:\\DOCS\\*.*"}), 0);
  // The bar starts on the first member; Enter shows it, Esc twice leaves.
  std::vector<std::string> screens = Run("C:\\DOCS.LZH", {kEnter, kEsc, kEsc});
  bool shown = false;
  for (const std::string& s : screens)
    if (s.find("first line") != std::string::npos && s.find("        indented") != std::string::npos &&
        s.find("last line") != std::string::npos)
      shown = true;
  EXPECT_TRUE(shown) << screens.back();
  // The header names the member in its archive, not the temporary file.
  bool titled = false;  // e.g. " DOCS.LZH:A.TXT  60 bytes"
  for (const std::string& s : screens) titled = titled || s.find(" DOCS.LZH:") != std::string::npos;
  EXPECT_TRUE(titled) << screens.back();
  // The member's temporary file is gone again.
  size_t files = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(pc_.HostDir('C'))) files += e.is_regular_file();
  EXPECT_EQ(files, 3u) << "the two sources and the archive";
  EXPECT_NE(screens.front().find("-lh5-"), std::string::npos) << screens.front();
}

TEST_F(ArchiveContents, DamagedOrUnknownArchivesSaySoOnTheBottomRow) {
  pc_.WriteHostFile('C', "text.zip", "no archive at all");
  pc_.WriteHostFile('C', "empty.lzh", "");
  pc_.WriteHostFile('C', "cut.zip", "PK\x03\x04\x14\x00");
  for (const char* name : {"C:\\TEXT.ZIP", "C:\\EMPTY.LZH", "C:\\CUT.ZIP", "C:\\NONE.ZIP"}) {
    std::vector<std::string> screens = Run(name, {kEsc});
    ASSERT_FALSE(screens.empty()) << name;
    std::string last = screens.front().substr(screens.front().rfind('\n', screens.front().size() - 2) + 1);
    EXPECT_NE(last.find("press a key"), std::string::npos) << name << ": " << last;
    EXPECT_EQ(bottomAttrs_.front(), 0x4E) << name;
  }
}

TEST(ArchiveContentsLines, ControlBytesAndLongNamesStayInTheirColumn) {
  pc::archivers::ArchiveMember m{.name = std::string("\x1b[2J\x07name.txt"), .size = 4294967295u, .packed = 1000,
                                 .method = "Deflated", .stamp = 0x1C6B6000};
  std::string line = MemberLine(m);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_NE(line.find("?[2J?name.txt"), std::string::npos) << line;
  EXPECT_NE(line.find("4,294,967,295"), std::string::npos) << line;
  EXPECT_NE(line.find("  99%"), std::string::npos) << line;
  m.name = "a/very/long/path/to/some/member/name.txt";
  EXPECT_EQ(MemberLine(m).find("...") , 1u);
  EXPECT_EQ(MemberLine(m).substr(0, 21).size(), 21u);
  EXPECT_LE(ColumnsLine().size(), 76u);
  EXPECT_LE(MemberLine(m).size(), 76u);
}

}  // namespace
}  // namespace kvn::ovr
