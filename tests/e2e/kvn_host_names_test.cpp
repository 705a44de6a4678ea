// The host's names through the file manager in a real terminal: a folder of
// long, mixed-case and 8.3-looking names copied, edited and saved, renamed,
// and moved within a drive and to another drive of the same host file
// system, checked byte for byte and inode for inode on the host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

const char* kNames[] = {"My Long Name.txt", "CamelCase.md", "B.TXT", "Notes From Meeting.txt"};

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t Inode(const fs::path& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Until(const std::function<bool()>& ok, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(HostNamesInTmux, CopyEditRenameAndMovesKeepTheHostsNames) {
  ProgramDrive drive;
  ASSERT_TRUE(drive.Ready());
  const fs::path c = drive.Root(), docs = c / "Docs", backup = c / "Backup";
  TempDir second;  // drive D:, a folder of the same host file system
  ASSERT_FALSE(second.Path().empty());
  fs::create_directories(docs);
  fs::create_directories(backup);
  for (const char* n : kNames) std::ofstream(docs / n) << "contents of " << n << "\n";
  std::ofstream(backup / "b.txt") << "another file, whose 8.3 name is B.TXT too\n";
  fs::permissions(docs / "Notes From Meeting.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SessionSetup setup = drive.Setup();
  setup.environment[0] = "DOSDRIVES=C=" + c.string() + ";D=" + second.Path();
  TmuxSession s(setup);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).rfind("C:\\KVNDIR", 0) == 0; })) << s.Text();
  s.Keys("Home");
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).rfind("C:\\ ", 0) == 0; })) << s.Text();
  s.Keys("Down");
  s.Keys("Down");
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).rfind("C:\\DOCS", 0) == 0; })) << s.Text();

  // Every file of Docs marked and copied into Backup, where b.txt stands.
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("NXDKWM~F.TXT")) << s.Text();
  s.Keys("C-a");
  ASSERT_TRUE(s.WaitForText("bytes \u221A")) << s.Text();
  s.Keys("M-c");
  ASSERT_TRUE(s.WaitForText("Auto overwrite copied files without prompt ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Copy")) << s.Text();
  s.Type("C:\\Backup");
  s.Keys("Enter");
  std::set<std::string> expected(std::begin(kNames), std::end(kNames));
  expected.insert("b.txt");
  ASSERT_TRUE(Until([&] { return Names(backup) == expected; })) << s.Text();
  for (const char* n : kNames) EXPECT_EQ(Slurp(backup / n), std::string("contents of ") + n + "\n") << n;
  EXPECT_EQ(Slurp(backup / "b.txt"), "another file, whose 8.3 name is B.TXT too\n");
  EXPECT_EQ(fs::status(backup / "Notes From Meeting.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Notes From Meeting.txt edited and saved: its own name, and the old text
  // as Notes From Meeting.bak.
  s.Type("n");
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).find("NXDKWM~F.TXT") != std::string::npos; }))
      << s.Text();
  s.Keys("F2");
  ASSERT_TRUE(s.WaitForText("Insert")) << s.Text();
  s.Type("edited ");
  ASSERT_TRUE(s.WaitForText("Col 8")) << s.Text();
  s.Keys("F2");
  ASSERT_TRUE(s.WaitForText("Notes From Meeting.txt SAVED")) << s.Text();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("NXDKWM~F.BAK")) << s.Text();
  EXPECT_EQ(Slurp(docs / "Notes From Meeting.txt"), "edited contents of Notes From Meeting.txt\n");
  EXPECT_EQ(Slurp(docs / "Notes From Meeting.bak"), "contents of Notes From Meeting.txt\n");
  EXPECT_EQ(fs::status(docs / "Notes From Meeting.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // B.TXT renamed to a long name of mixed case.
  s.Type("b");
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).rfind(" B       .TXT", 0) == 0; })) << s.Text();
  s.Keys("M-r");
  ASSERT_TRUE(s.WaitForText("RENAME B.TXT TO: B.TXT")) << s.Text();
  s.Keys("C-y");
  s.Type("Big Plan Mixed-Case.Final.Txt");
  s.Keys("Enter");
  ASSERT_TRUE(Until([&] { return fs::exists(docs / "Big Plan Mixed-Case.Final.Txt"); })) << s.Text();
  EXPECT_FALSE(fs::exists(docs / "B.TXT"));

  // Every file moved within the drive into a new folder: one rename each.
  std::map<std::string, ino_t> inodes;
  for (const std::string& n : Names(docs)) inodes[n] = Inode(docs / n);
  ASSERT_EQ(inodes.size(), 5u);
  ASSERT_TRUE(s.WaitForText("BQ24AK~Q.TXT")) << s.Text();
  s.Keys("C-a");
  ASSERT_TRUE(s.WaitForText("bytes \u221A")) << s.Text();
  s.Keys("M-m");
  ASSERT_TRUE(s.WaitForText("Auto overwrite moved files without prompt ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Move")) << s.Text();
  s.Keys("C-y");
  s.Type("C:\\Moved Here");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Make new directory ?")) << s.Text();
  s.Type("y");
  const fs::path moved = c / "Moved Here";
  ASSERT_TRUE(Until([&] { return Names(moved).size() == inodes.size() && Names(docs).empty(); })) << s.Text();
  for (const auto& [n, ino] : inodes) EXPECT_EQ(Inode(moved / n), ino) << n;

  // From the tree, every file of that folder moved to D:, another drive
  // of the same host file system: one rename each again.
  s.Keys("Escape");
  s.Keys("End");
  ASSERT_TRUE(WaitFor(s, [](const TermScreen& t) { return t.Row(25).rfind("C:\\M8F6FN~G", 0) == 0; })) << s.Text();
  s.Keys("M-m");
  ASSERT_TRUE(s.WaitForText("Auto overwrite moved files without prompt ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Move")) << s.Text();
  s.Keys("C-y");
  s.Type("D:\\");
  s.Keys("Enter");
  ASSERT_TRUE(Until([&] { return Names(second.Path()).size() == inodes.size() && Names(moved).empty(); })) << s.Text();
  for (const auto& [n, ino] : inodes) EXPECT_EQ(Inode(fs::path(second.Path()) / n), ino) << n;
  s.Keys("M-q");
}

}  // namespace
}  // namespace testkit
