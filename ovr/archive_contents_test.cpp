// The archive contents window on the headless PC: archives made by the
// host's zip and by our LHARC, and damaged ones.
#include "ovr/archive_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/console/headless.h"
#include "pc/dos/paths.h"
#include "programs/archivers/programs.h"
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
  // The program's file is not there: a member's view file goes to TEMP.
  testkit::TestPc pc_{{.terminalRows = 25, .environment = {"TEMP=C:\\"}}};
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

TEST_F(ArchiveContents, LongAndUtf8NamesAreShownInTheirColumnAndEnterViewsThem) {
  // Packed by our PKZIP from host names: a long one, one in UTF-8.
  pc_.WriteHostFile('C', "notes/Notes From Meeting (final version).txt", "minutes of the meeting\r\n");
  pc_.WriteHostFile('C', "notes/Caf\xc3\xa9 menu.txt", "soup of the day\r\n");
  ASSERT_EQ(pc::archivers::RunPkzip({"-a", "C:\\NOTES.ZIP", "C:\\NOTES\\*.*"}), 0);
  std::vector<std::string> screens = Run("C:\\NOTES.ZIP", {kEnter, kEsc, kit::key::kDown, kEnter, kEsc, kEsc});
  ASSERT_FALSE(screens.empty());
  // The screen is in CP437: the e acute is its own glyph there (not the
  // two of its UTF-8 bytes); a name longer than its column shows its end.
  const std::string& list = screens.front();
  EXPECT_NE(list.find("Caf\xc3\xa9 menu.txt"), std::string::npos) << list;
  EXPECT_NE(list.find("...inal version).txt"), std::string::npos) << list;
  bool sawMeeting = false, sawSoup = false;
  for (const std::string& screen : screens) {
    sawMeeting = sawMeeting || screen.find("minutes of the meeting") != std::string::npos;
    sawSoup = sawSoup || screen.find("soup of the day") != std::string::npos;
  }
  EXPECT_TRUE(sawMeeting && sawSoup) << screens.back();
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

// The host files of a folder, by name.
std::vector<std::string> HostFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A member is shown from a view file in TEMP, else in the program's own
// folder, never in the folder of the archive (the user's): a program killed
// meanwhile leaves nothing there, and the next start removes what it left.
TEST(ArchiveMemberView, IsUnpackedWhereTheNextStartRemovesItAndNeverBesideTheArchive) {
  for (bool temp : {false, true}) {
    SCOPED_TRACE(temp ? "TEMP set" : "no TEMP");
    testkit::PcSetup setup{.terminalRows = 25, .programOffTheDrives = true};
    if (temp) setup.environment = {"TEMP=C:\\SCRATCH"};
    testkit::TestPc pc(setup);
    pc.MakeHostDir('C', "scratch");
    pc.WriteHostFile('C', "docs/readme.txt", "the text of the member");
    ASSERT_EQ(pc::archivers::RunLharc({"a", "C:\\DOCS\\DOCS.LZH", "C:\\DOCS\\README.TXT"}), 0);
    const std::string docs = pc.HostPath('C', "docs");
    const std::vector<std::string> before = HostFiles(docs);
    std::string programDir;
    uint16_t error = 0;
    ASSERT_TRUE(pc::DosDirToHost("Z:\\", programDir, error));
    const std::string viewDir = temp ? pc.HostPath('C', "scratch") : programDir;
    std::vector<std::string> whileShown, docsWhileShown;
    std::deque<uint16_t> keys = {kEnter, kEsc, kEsc};
    pc::headless::SetWaitHook([&] {
      if (keys.size() == 2) {
        whileShown = HostFiles(viewDir);
        docsWhileShown = HostFiles(docs);
      }
      if (keys.empty()) return false;
      pc.Key(keys.front());
      keys.pop_front();
      return true;
    });
    ShowArchiveContents("C:\\DOCS\\DOCS.LZH");
    pc::headless::SetWaitHook({});
    EXPECT_EQ(docsWhileShown, before) << "nothing beside the archive";
    size_t views = 0;
    for (const std::string& name : whileShown) views += name.size() == 12 && name.rfind("~kvv", 0) == 0;
    EXPECT_EQ(views, 1u) << testing::PrintToString(whileShown);
    for (const std::string& name : HostFiles(viewDir)) EXPECT_NE(name.rfind("~kvv", 0), 0u) << "gone afterwards";

    // What a killed program left is removed at the next start; nothing else.
    const std::vector<std::string> left = {"~kvv00a1.$$$", "~kvv0000.$$$"};
    const std::vector<std::string> others = {"~kvv.txt", "kvv0001.$$$", "~kvvxyzw.$$$", "~kvv12.$$$"};
    for (const auto& name : left) std::ofstream(viewDir + "/" + name) << "left";
    for (const auto& name : others) std::ofstream(viewDir + "/" + name) << "someone's";
    RemoveLeftoverViews();
    for (const auto& name : left) EXPECT_FALSE(std::filesystem::exists(viewDir + "/" + name)) << name;
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(viewDir + "/" + name)) << name;
  }
}

// An LZH of `count` empty stored members M0000001.TXT, M0000002.TXT...,
// with level-0 headers.
std::string ManyMembersLzh(unsigned count) {
  std::string out;
  out.reserve(size_t(count) * 36 + 1);
  char name[16];
  for (unsigned k = 1; k <= count; ++k) {
    std::snprintf(name, sizeof name, "M%07u.TXT", k);
    const size_t n = std::strlen(name);
    std::string h;
    h += "-lh0-";
    h.append(8, '\0');                        // packed and original size
    h += std::string("\x00\x60\x21\x2C", 4);  // 1-1-2002 12:00
    h += '\x20';                              // attribute
    h += '\0';                                // level 0
    h += char(n);
    h += name;
    h.append(2, '\0');  // CRC-16 of nothing
    uint8_t sum = 0;
    for (char c : h) sum = uint8_t(sum + uint8_t(c));
    out += char(h.size());
    out += char(sum);
    out += h;
  }
  out += '\0';
  return out;
}

// More members than a pick list numbers: every one can be reached. End goes
// to the last at once; stepping back up crosses from one slice of the list
// to the next with the bar on the line it moved to, and Enter shows that
// member; Home goes back to the first.
TEST(ArchiveContentsMany, EveryMemberOfAHundredThousandCanBeReached) {
  testkit::TestPc pc({.terminalRows = 25, .environment = {"TEMP=C:\\"}});
  constexpr unsigned kMembers = 100'000;
  pc.WriteHostFile('C', "many.lzh", ManyMembersLzh(kMembers));
  // End shows the last 65,535 lines (the heading and 100,000 members): the
  // first of them is member 34,466. 3,855 pages of 17 rows up bring the bar
  // to it, which moves the slice on; 45 more end on member
  // 34,466 - 45 x 17 = 33,701.
  constexpr int kPagesUp = 3'900;
  constexpr unsigned kShown = 33'701;
  std::deque<uint16_t> keys = {kit::key::kEnd};
  keys.insert(keys.end(), kPagesUp, kit::key::kPgUp);
  keys.push_back(kEnter);
  keys.push_back(kEsc);
  keys.push_back(kit::key::kHome);
  keys.push_back(kEsc);
  std::string afterEnd, shown, afterHome;
  int waits = 0;
  pc::headless::SetWaitHook([&] {
    if (waits == 1) afterEnd = pc.Screen();
    if (keys.size() == 3) shown = pc.Screen();
    if (keys.size() == 1) afterHome = pc.Screen();
    ++waits;
    if (keys.empty()) return false;
    pc.Key(keys.front());
    keys.pop_front();
    return true;
  });
  ShowArchiveContents("C:\\MANY.LZH");
  pc::headless::SetWaitHook({});
  // Names in capitals from MS-DOS in lower case, as they are unpacked.
  EXPECT_NE(afterEnd.find("m0100000.txt"), std::string::npos) << afterEnd;
  EXPECT_NE(afterEnd.find("100,000 files"), std::string::npos) << afterEnd;
  char member[32];
  std::snprintf(member, sizeof member, "MANY.LZH:m%07u.txt", kShown);
  EXPECT_NE(shown.find(member), std::string::npos) << member << " in\n" << shown;
  EXPECT_NE(afterHome.find("m0000001.txt"), std::string::npos) << "Home goes to the first of all\n" << afterHome;
}

TEST(ArchiveContentsLines, ControlBytesAndLongNamesStayInTheirColumn) {
  pc::archivers::ArchiveMember m{.name = std::string("\x1b[2J\x07name.txt"),
                                 .size = 4294967295u,
                                 .packed = 1000,
                                 .method = "Deflated",
                                 .stamp = 0x1C6B6000};
  std::string line = MemberLine(m);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_NE(line.find("?[2J?name.txt"), std::string::npos) << line;
  EXPECT_NE(line.find("4,294,967,295"), std::string::npos) << line;
  EXPECT_NE(line.find("  99%"), std::string::npos) << line;
  m.name = "a/very/long/path/to/some/member/name.txt";
  EXPECT_EQ(MemberLine(m).find("..."), 1u);
  EXPECT_EQ(MemberLine(m).substr(0, 21).size(), 21u);
  EXPECT_LE(ColumnsLine().size(), 76u);
  EXPECT_LE(MemberLine(m).size(), 76u);
}

}  // namespace
}  // namespace kvn::ovr
