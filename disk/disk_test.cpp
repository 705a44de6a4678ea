// The distribution disks as the build made them: the files, their dates,
// the icon's format, the texts' form, and the guide's key table against
// the command registry; the man page made from the same guide, and the
// README as the package's documentation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/command_registry.h"
#include "tests/kit/child_process.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

TEST(DistributionDisk, HoldsTheFilesDatedWithTheRelease) {
  EXPECT_EQ(Names(KVN_DISK1_DIR), (std::set<std::string>{"COMMAND.COM", "INSTALL.EXE", "KVN.EXE", "KVN.OVR", "KVN.ICO",
                                                         "README", "KVN.MAN"}));
  EXPECT_EQ(Names(KVN_DISK2_DIR), (std::set<std::string>{"COMMAND.COM", "KVN.OVR", "KVN.ICO", "README", "KVN.MAN"}));
  struct tm release = {};
  ASSERT_TRUE(strptime(KVN_RELEASE_STAMP, "%Y-%m-%d %H:%M:%S", &release));
  release.tm_isdst = -1;
  const time_t when = mktime(&release);
  for (const char* dir : {KVN_DISK1_DIR, KVN_DISK2_DIR}) {
    for (const std::string& name : Names(dir)) {
      struct stat st;
      ASSERT_EQ(stat((fs::path(dir) / name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mtime, when) << dir << "/" << name;
    }
  }
  for (const char* name : {"KVN.OVR", "KVN.ICO", "README", "KVN.MAN", "COMMAND.COM"}) {
    EXPECT_TRUE(Contents(fs::path(KVN_DISK1_DIR) / name) == Contents(fs::path(KVN_DISK2_DIR) / name)) << name;
  }
}

TEST(DistributionDisk, TheIconIsOne32By32ImageIn16Colours) {
  const std::string ico = Contents(fs::path(KVN_DISK1_DIR) / "KVN.ICO");
  ASSERT_GE(ico.size(), 22u);
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u);  // an icon
  EXPECT_EQ(Le(ico, 4, 2), 1u);  // one image
  EXPECT_EQ(uint8_t(ico[6]), 32);
  EXPECT_EQ(uint8_t(ico[7]), 32);
  EXPECT_EQ(uint8_t(ico[8]), 16);
  EXPECT_EQ(Le(ico, 12, 2), 4u);  // bits a pixel
  const uint32_t bytes = Le(ico, 14, 4), offset = Le(ico, 18, 4);
  ASSERT_EQ(offset + bytes, ico.size());
  // The bitmap: 40-byte header, 32 wide, 64 high (image and mask), 4 bits.
  EXPECT_EQ(Le(ico, offset, 4), 40u);
  EXPECT_EQ(Le(ico, offset + 4, 4), 32u);
  EXPECT_EQ(Le(ico, offset + 8, 4), 64u);
  EXPECT_EQ(Le(ico, offset + 14, 2), 4u);
  EXPECT_EQ(bytes, 40u + 16 * 4 + 32 * 16 + 32 * 4);
  // Drawn: more than two colours used, and some of it see-through.
  std::set<int> colours;
  for (uint32_t i = offset + 104; i < offset + 104 + 512; ++i) {
    colours.insert(uint8_t(ico[i]) >> 4);
    colours.insert(uint8_t(ico[i]) & 15);
  }
  EXPECT_GT(colours.size(), 4u);
  EXPECT_NE(ico.find('\xff', offset + 104 + 512), std::string::npos);
}

// DOS text: CR LF only, code page 437 (no UTF-8 left), lines of at most 80
// characters.
TEST(DistributionDisk, TheTextsAreDosTexts) {
  for (const char* name : {"README", "KVN.MAN"}) {
    const std::string text = Contents(fs::path(KVN_DISK1_DIR) / name);
    ASSERT_FALSE(text.empty()) << name;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << " at " << i;
        EXPECT_LE(i - 1 - lineStart, 80u) << name << ": " << text.substr(lineStart, i - lineStart);
        lineStart = i + 1;
      }
      if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << " at " << i;
      }
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
    // No byte sequence of UTF-8's multi-byte characters.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      EXPECT_FALSE((uint8_t(text[i]) & 0xE0) == 0xC0 && (uint8_t(text[i + 1]) & 0xC0) == 0x80) << name << " at " << i;
    }
  }
}

// The guide's key table has a line for every command with keys, naming its
// keys of both sets, and says which are not built.
TEST(DistributionDisk, TheGuideListsEveryKeyOfBothSets) {
  const std::string guide = Contents(fs::path(KVN_DISK1_DIR) / "KVN.MAN");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = guide.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(guide.substr(at, end - at));
  auto keys = [](const kvn::KeyList& list) {
    std::string out;
    for (uint16_t key : list) out += (out.empty() ? "" : ", ") + kvn::KeyName(key);
    return out;
  };
  for (const kvn::CommandInfo& c : kvn::Commands()) {
    if (c.altKeys.count == 0 && c.plainKeys.count == 0) continue;
    bool found = false;
    for (size_t i = 0; i < lines.size() && !found; ++i) {
      const std::string& l = lines[i];
      if (l.rfind("  " + keys(c.altKeys) + " ", 0) != 0) continue;
      if (l.find(" " + keys(c.plainKeys) + " ", 2 + keys(c.altKeys).size()) == std::string::npos) continue;
      std::string entry = l;
      for (size_t j = i + 1; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j)
        entry += " " + lines[j].substr(lines[j].find_first_not_of(' '));
      if (entry.find(std::string(c.does).substr(0, 12)) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(entry.find("(not built yet)") != std::string::npos, c.built == kvn::pane::kNone) << c.name;
    }
    EXPECT_TRUE(found) << c.name << " has no line in the guide's key table";
  }
}

// The sections of the man page, in its order, each with its text.
std::vector<std::pair<std::string, std::string>> ManSections(const std::string& man) {
  std::vector<std::pair<std::string, std::string>> sections;
  std::istringstream in(man);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      sections.emplace_back(line.substr(4), "");
    } else if (!sections.empty()) {
      sections.back().second += line + "\n";
    }
  }
  return sections;
}

// The man page is the guide for the command kvn: how to start it (not
// "type KVN"), its options, exit codes, every variable of the machine the
// README's table lists, its files and what a kill can leave behind.
TEST(ManPage, HasTheSectionsOfACommandAndSaysHowToStartIt) {
  const std::string man = Contents(fs::path(KVN_MADE_DIR) / "kvn.1");
  std::vector<std::string> order;
  for (const auto& [name, text] : ManSections(man)) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                                             "FILES", "SEE ALSO"}));
  std::map<std::string, std::string> text;
  for (const auto& [name, body] : ManSections(man)) text[name] = body;
  EXPECT_EQ(man.find("Type KVN"), std::string::npos);
  EXPECT_NE(text["DESCRIPTION"].find("Type kvn in a terminal"), std::string::npos);
  EXPECT_NE(man.find(std::string("\"Kestravolin ") + KVN_VERSION + "\""), std::string::npos) << "the version";
  for (const char* option : {"\\-\\-help", "\\-\\-version", "\\-\\- "})
    EXPECT_NE(text["OPTIONS"].find(option), std::string::npos) << option;
  for (const char* code : {"\n0 ", "\n1 ", "\n2 "})
    EXPECT_NE(text["EXIT STATUS"].find(code), std::string::npos) << code;
  // Every variable of the machine's table in the README.
  const std::string readme = Contents(fs::path(KVN_SOURCE_DIR) / "README.md");
  int variables = 0;
  std::istringstream rows(readme);
  for (std::string line; std::getline(rows, line);) {
    // Pre: a row of the table begins "| `DOS...`", with one or two names.
    if (line.rfind("| `DOS", 0) != 0) continue;
    const std::string names = line.substr(2, line.find(" |", 2) - 2);
    for (size_t at = 0; (at = names.find("`DOS", at)) != std::string::npos;) {
      const size_t end = names.find('`', at + 1);
      const std::string name = names.substr(at + 1, end - at - 1);
      ++variables;
      EXPECT_NE(text["ENVIRONMENT"].find(name), std::string::npos) << name;
      at = end + 1;
    }
  }
  EXPECT_GE(variables, 9);
  for (const char* name : {"XDG_DATA_HOME", "HOME", "TERM"})
    EXPECT_NE(text["ENVIRONMENT"].find(name), std::string::npos) << name;
  for (const char* file : {"/usr/bin/kvn", "/usr/lib/kestravolin/", "~/.local/share/kestravolin/", "~KVxxxxx.$$$",
                           "KESTRAVO.$$$", "KVNEDITn.$$$", "\\&.new\\-xxxxxx"})
    EXPECT_NE(text["FILES"].find(file), std::string::npos) << file;
}

// groff reads the page without a warning, where it is installed.
TEST(ManPage, GroffFindsNothingToWarnAbout) {
  testkit::ChildResult r = testkit::RunChild(
      {.argv = {"sh", "-c", "command -v groff >/dev/null || exit 77; groff -man -Tutf8 -ww -z \"$0\" 2>&1",
                (fs::path(KVN_MADE_DIR) / "kvn.1").string()},
       .inputFromNull = true});
  if (r.exitCode == 77) GTEST_SKIP() << "no groff";
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
}

// The DOS texts keep their own start and have none of the command's
// sections; the README for the package is the disk's README as a Linux
// text (UTF-8, LF), the version filled in.
TEST(ManPage, TheDiskTextsKeepTheirOwnStartAndTheLinuxReadmeIsPlainText) {
  const std::string guide = Contents(fs::path(KVN_DISK1_DIR) / "KVN.MAN");
  EXPECT_NE(guide.find("Type KVN in the directory of KVN.EXE"), std::string::npos);
  for (const char* part : {"Type kvn", "OPTIONS\r\n", "ENVIRONMENT\r\n", "EXIT STATUS\r\n", "@man", "@all"})
    EXPECT_EQ(guide.find(part), std::string::npos) << part;
  const std::string readme = Contents(fs::path(KVN_MADE_DIR) / "README.txt");
  EXPECT_EQ(readme.find('\r'), std::string::npos);
  EXPECT_EQ(readme.find("@VERSION@"), std::string::npos);
  EXPECT_EQ(readme.rfind(std::string("Kestravolin ") + KVN_DOS_VERSION + "\n", 0), 0u) << readme.substr(0, 40);
  std::string dos = Contents(fs::path(KVN_DISK1_DIR) / "README");
  std::string unix;
  for (char c : dos)
    if (c != '\r') unix += c;
  EXPECT_EQ(unix.size(), readme.size()) << "the same text, one byte a character where both are ASCII";
}
}  // namespace
