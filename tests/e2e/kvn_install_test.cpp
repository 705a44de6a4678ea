// The installer from the distribution disk in a real terminal: COMMAND.COM
// starts INSTALL, the user answers, the files arrive, and the file manager
// comes up from the new directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"KVN.EXE", "KVN.OVR", "KVN.ICO", "README", "KVN.MAN"};

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat StatOf(const fs::path& p) {
  struct stat st = {};
  stat(p.c_str(), &st);
  return st;
}

// A machine with a floppy drive A: holding a disk and an empty drive C:.
class InstallMachine {
 public:
  InstallMachine() {
    std::string pattern = (fs::temp_directory_path() / "kvn-install-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    fs::create_directories(root_ / "c");
  }
  ~InstallMachine() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  // A copy of the disk folder `from` (or some of its files) as `name`, the
  // files keeping their times and permissions.
  bool CopyDisk(const fs::path& from, const std::string& name, std::vector<std::string> only = {}) const {
    std::error_code ec;
    fs::create_directories(root_ / name, ec);
    for (const auto& e : fs::directory_iterator(from, ec)) {
      const std::string file = e.path().filename().string();
      if (!only.empty() && std::find(only.begin(), only.end(), file) == only.end()) continue;
      fs::copy_file(e.path(), root_ / name / file, ec);
      if (ec) return false;
      fs::last_write_time(root_ / name / file, fs::last_write_time(e.path()), ec);
      fs::permissions(root_ / name / file, fs::status(e.path()).permissions(), ec);
    }
    return !ec;
  }
  SessionSetup Setup() const {
    SessionSetup setup;
    setup.program = (root_ / "a" / "COMMAND.COM").string();
    setup.args = {"/C", "INSTALL"};
    setup.environment = {"DOSDRIVES=A=" + (root_ / "a").string() + ",type=floppy1440;C=" + (root_ / "c").string(),
                         "DOSMOUSE=1", "DOSDISPLAY=vga"};
    setup.workDir = (root_ / "a").string();
    return setup;
  }
  fs::path Root() const { return root_; }

  // Every file arrived byte for byte, with the time and the permissions it
  // had on its disk; the program files can run.
  void ExpectInstalled(const std::vector<fs::path>& disks) const {
    for (const char* name : kFiles) {
      fs::path source;
      for (const fs::path& d : disks)
        if (fs::exists(d / name)) source = d / name;
      ASSERT_FALSE(source.empty()) << name;
      std::string lower = name;
      for (char& c : lower) c = char(tolower(c));
      const fs::path copy = root_ / "c" / "kvndir" / lower;
      ASSERT_TRUE(fs::exists(copy)) << name;
      EXPECT_TRUE(Contents(copy) == Contents(source)) << name;
      EXPECT_EQ(StatOf(copy).st_mtime, StatOf(source).st_mtime) << name;
      EXPECT_EQ(StatOf(copy).st_mode & S_IWUSR, StatOf(source).st_mode & S_IWUSR) << name;
    }
    EXPECT_TRUE(StatOf(root_ / "c" / "kvndir" / "kvn.exe").st_mode & S_IXUSR);
  }

 private:
  fs::path root_;
};

// From the question to the file manager: Enter at both prompts, YES twice.
void AnswerTheInstaller(TmuxSession& s) {
  ASSERT_TRUE(s.WaitForText("Source Drive of KESTRAVOLIN to install ? A:\\")) << s.Text();
  ASSERT_TRUE(s.WaitForText("KESTRAVOLIN INSTALLATION UTILITY V1.00")) << s.Text();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Destination Drive & path to install KESTRAVOLIN ? C:\\KVNDIR\\")) << s.Text();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForText("Is this correct for install to start ?")) << s.Text();
  s.Type("y");
  ASSERT_TRUE(s.WaitForText("Make new directory ?")) << s.Text();
  s.Type("y");
}

// The file manager runs from C:\KVNDIR: its tree shows the new directory
// and Esc, Y leave it; the session then ends with exit code 0.
void ExpectTheFileManagerAndLeave(TmuxSession& s) {
  ASSERT_TRUE(s.WaitForText("Kestravolin V1.00 - DOS File Manager")) << s.Text();
  ASSERT_TRUE(s.WaitForText("KVNDIR")) << s.Text();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("QUIT Kestravolin ?")) << s.Text();
  s.Type("y");
  EXPECT_EQ(s.WaitForExit(), 0) << s.Text();
}

TEST(InstallerInTmux, InstallsFromTheDiskAndStartsTheFileManagerThere) {
  InstallMachine m;
  ASSERT_TRUE(m.CopyDisk(KVN_DISK1_DIR, "a"));
  TmuxSession s(m.Setup());
  ASSERT_TRUE(s.Started());
  AnswerTheInstaller(s);
  ExpectTheFileManagerAndLeave(s);
  m.ExpectInstalled({m.Root() / "a"});
  // The settings go into the installed copy; the disk stays as it was.
  EXPECT_TRUE(Contents(m.Root() / "a" / "KVN.EXE") == Contents(fs::path(KVN_DISK1_DIR) / "KVN.EXE"));
}

// True once the file manager's screen is gone and the last line that is not
// blank ends with `prompt` (within ten seconds).
bool WaitForPromptLast(const TmuxSession& s, std::string_view prompt) {
  for (int waited = 0; waited < 10000; waited += 50) {
    std::string text = s.Text();
    size_t end = text.find_last_not_of(" \n");
    if (end != std::string::npos && text.find("DOS File Manager") == std::string::npos) {
      std::string_view upto(text.data(), end + 1);
      if (upto.size() >= prompt.size() && upto.substr(upto.size() - prompt.size()) == prompt) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// From the interactive command interpreter (the user's shell with the DOS
// prompt): the keystrokes the installer leaves start the file manager, and
// the shell is back once it ends.
TEST(InstallerInTmux, StartsTheFileManagerFromAnInteractiveShell) {
  InstallMachine m;
  ASSERT_TRUE(m.CopyDisk(KVN_DISK1_DIR, "a"));
  SessionSetup setup = m.Setup();
  setup.args.clear();
  setup.environment.push_back("SHELL=/bin/sh");
  TmuxSession s(setup);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("A:\\>")) << s.Text();
  s.Type("./INSTALL.EXE");
  s.Keys("Enter");
  AnswerTheInstaller(s);
  ASSERT_TRUE(s.WaitForText("Kestravolin V1.00 - DOS File Manager")) << s.Text();
  ASSERT_TRUE(s.WaitForText("KVNDIR")) << s.Text();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitForText("QUIT Kestravolin ?")) << s.Text();
  s.Type("y");
  // The prompt of before the install is on the screen too: wait for the
  // file manager's screen to go and a new prompt to stand on the last line.
  ASSERT_TRUE(WaitForPromptLast(s, "A:\\>")) << s.Text();
  s.Type("exit");
  s.Keys("Enter");
  EXPECT_EQ(s.WaitForExit(), 0) << s.Text();
  m.ExpectInstalled({m.Root() / "a"});
}

// Disk 2 goes into the drive between the prompt and Enter: the drive's
// folder is swapped for the second disk's.
TEST(InstallerInTmux, AsksForTheSecondDiskAndTakesTheRestFromIt) {
  InstallMachine m;
  ASSERT_TRUE(m.CopyDisk(KVN_DISK1_DIR, "a", {"INSTALL.EXE", "KVN.EXE", "COMMAND.COM"}));
  ASSERT_TRUE(m.CopyDisk(KVN_DISK2_DIR, "disk2"));
  TmuxSession s(m.Setup());
  ASSERT_TRUE(s.Started());
  AnswerTheInstaller(s);
  ASSERT_TRUE(s.WaitForText("Place disk 2 in drive and press enter")) << s.Text();
  ASSERT_TRUE(fs::exists(m.Root() / "c" / "kvndir" / "kvn.exe"));
  fs::rename(m.Root() / "a", m.Root() / "disk1");
  fs::rename(m.Root() / "disk2", m.Root() / "a");
  s.Keys("Enter");
  ExpectTheFileManagerAndLeave(s);
  m.ExpectInstalled({m.Root() / "disk1", m.Root() / "a"});
}

}  // namespace
}  // namespace testkit
