// Copy, move and delete of marked files in the file manager in a real
// terminal, checked on the host: the files, their contents and their times.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

// A stamp DOS can hold: even seconds.
constexpr time_t kWhen = 1766572200;  // 2025-12-24

class OpsDrive : public ProgramDrive {
 public:
  OpsDrive() {
    if (!Ready()) return;
    fs::create_directories(root_ / "DOCS");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) {
      std::ofstream(root_ / "DOCS" / f) << "contents of " << f << "\n";
      struct utimbuf t = {kWhen, kWhen};
      utime((root_ / "DOCS" / f).c_str(), &t);
    }
  }
  // The host file of a DOS name below the root, in whatever case the
  // program gave it.
  fs::path Find(const std::string& dir, const std::string& name) const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root_ / dir, ec)) {
      std::string n = e.path().filename().string();
      for (char& c : n) c = char(toupper(c));
      if (n == name) return e.path();
    }
    return {};
  }

 private:
  const fs::path& root_ = Root();
};

bool WaitFor(const std::function<bool()>& ok, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string Contents(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

time_t ModTime(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST(FileOperationsInTmux, CopyIntoANewDirectoryMoveBackAndDelete) {
  OpsDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession s(drive.Setup());
  ASSERT_TRUE(s.Started());
  // Started in its own directory, the tree's bar is there; Home goes to the root.
  ASSERT_TRUE(WaitFor([&] { return s.Screen().Row(25).rfind("C:\\KVNDIR", 0) == 0; })) << s.Text();
  s.Keys("Home");
  ASSERT_TRUE(WaitFor([&] { return s.Screen().Row(25).rfind("C:\\ ", 0) == 0; })) << s.Text();
  const char* files[] = {"A.TXT", "B.TXT", "C.TXT"};

  // The tree's DOCS into the file pane; mark all three and copy them.
  s.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return s.Screen().Row(25).rfind("C:\\DOCS", 0) == 0; })) << s.Text();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("B       .TXT")) << s.Text();
  s.Keys("C-a");
  // The loop drops what is typed before its next turn: the marks first.
  ASSERT_TRUE(s.WaitForText("bytes \u221A")) << s.Text();
  s.Keys("M-c");
  ASSERT_TRUE(s.WaitForText("Auto overwrite copied files without prompt ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Copy")) << s.Text();
  s.Type("C:\\NEW\\DEST");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Make new directory ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(WaitFor([&] {
    for (const char* f : files)
      if (drive.Find("new/dest", f).empty()) return false;
    return true;
  })) << s.Text();
  for (const char* f : files) {
    fs::path copy = drive.Find("new/dest", f);
    EXPECT_EQ(Contents(copy), std::string("contents of ") + f + "\n");
    EXPECT_EQ(ModTime(copy), kWhen) << f;
  }

  // The originals deleted in one go.
  ASSERT_TRUE(s.WaitForText("C       .TXT          18")) << s.Text();
  s.Keys("C-a");
  // The loop drops what is typed before its next turn: the marks first.
  ASSERT_TRUE(s.WaitForText("bytes \u221A")) << s.Text();
  s.Keys("M-d");
  ASSERT_TRUE(s.WaitForText("Auto trash/delete files ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(WaitFor([&] {
    for (const char* f : files)
      if (!drive.Find("DOCS", f).empty()) return false;
    return true;
  })) << s.Text();

  // Back to the tree; the last directory is the new DEST. Its files move
  // back to DOCS.
  s.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return s.Screen().At(4, 2).glyph == "-"; })) << s.Text();
  s.Keys("End");
  ASSERT_TRUE(WaitFor([&] { return s.Screen().Row(25).rfind("C:\\NEW\\DEST", 0) == 0; })) << s.Text();
  s.Keys("M-m");
  ASSERT_TRUE(s.WaitForText("Auto overwrite moved files without prompt ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Move")) << s.Text();
  for (int i = 0; i < 15; ++i) s.Keys("BSpace");
  s.Type("C:\\DOCS");
  s.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] {
    for (const char* f : files)
      if (drive.Find("DOCS", f).empty() || !drive.Find("new/dest", f).empty()) return false;
    return true;
  })) << s.Text();
  for (const char* f : files) EXPECT_EQ(ModTime(drive.Find("DOCS", f)), kWhen) << f;

  // And deleted from DOCS, asked for each: yes, no, yes.
  s.Keys("Home");
  s.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return s.Screen().Row(25).rfind("C:\\DOCS", 0) == 0; })) << s.Text();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("B       .TXT")) << s.Text();
  s.Keys("C-a");
  // The loop drops what is typed before its next turn: the marks first.
  ASSERT_TRUE(s.WaitForText("bytes \u221A")) << s.Text();
  s.Keys("M-d");
  ASSERT_TRUE(s.WaitForText("Auto trash/delete files ?")) << s.Text();
  s.Type("n");
  for (const char* answer : {"y", "n", "y"}) {
    ASSERT_TRUE(s.WaitForText("Delete the file")) << s.Text();
    s.Type(answer);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(WaitFor([&] { return drive.Find("DOCS", "A.TXT").empty() && drive.Find("DOCS", "C.TXT").empty(); }))
      << s.Text();
  EXPECT_FALSE(drive.Find("DOCS", "B.TXT").empty());

  LeaveFileManager(s, 2);
}

}  // namespace
}  // namespace testkit
