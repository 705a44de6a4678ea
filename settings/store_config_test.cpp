#include "settings/store_config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/screen.h"
#include "pc/dos/files.h"
#include "pc/machine/clock.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHead = 1000;   // bytes in front of the block in the fixture
constexpr size_t kTail = 517;

std::string BlockBytes(const ConfigBlock& block) {
  return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// A program file as the build makes it: code in front, the block, more after.
std::string ProgramImage(bool withMarker = true) {
  ConfigBlock shipped = shipped::Build();
  std::string block = BlockBytes(shipped);
  if (!withMarker) block[3] = 'x';
  return std::string(kHead, '\x90') + block + std::string(kTail, '\xCC');
}

// Settings changed during a run, and the block put back afterwards.
struct ChangedSettings {
  ChangedSettings() {
    saved_ = Config();
    Config().FileWindow = {10, 5, 60, 20};
    Config().CopyTarget.Set("D:\\BACKUP");
    Config().TreeBufferBytes = 5700;
  }
  ~ChangedSettings() { Config() = saved_; }
  ConfigBlock saved_;
};

struct Place {
  const char* name;
  std::string file;         // where KVN.EXE lies, relative to C:'s root
  std::string startDir;     // the directory current at program start
  std::string path;         // the DOS PATH
  bool found;
};

TEST(StoreConfigBlock, FindsTheProgramFileInTheCurrentStartOrPathDirectory) {
  // clang-format off
  const Place places[] = {
    {"current directory",   "KVN.EXE",      "",           "",          true},
    {"start-up directory",  "kvn/KVN.EXE",  "C:\\KVN",    "",          true},
    {"along PATH",          "bin/KVN.EXE",  "C:\\WORK",   "C:\\BIN",   true},
    {"elsewhere",           "hide/KVN.EXE", "C:\\WORK",   "C:\\BIN",   false},
  };
  // clang-format on
  for (const auto& p : places) {
    // PATH comes from the host, so the drive's folders must be there at boot.
    fs::path drive = fs::temp_directory_path() / ("kvn-store-" + std::to_string(::getpid()));
    fs::create_directories(drive / "work");
    fs::create_directories(drive / "bin");
    fs::create_directories(drive / "kvn");
    fs::create_directories(drive / "hide");
    std::vector<std::string> env;
    if (!p.path.empty()) env.push_back("PATH=" + (drive / "bin").string());
    testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = drive.string()}}, .environment = env});
    pc.WriteHostFile('C', p.file, ProgramImage());
    fs::permissions(pc.HostPath('C', p.file), fs::perms(0755), fs::perm_options::replace);
    SetProgramStartDir(p.startDir);
    ChangedSettings changed;

    EXPECT_EQ(WriteConfigBlock(), p.found ? StoreResult::Stored : StoreResult::NotFound) << p.name;
    std::string after = pc.ReadHostFile('C', p.file);
    ASSERT_EQ(after.size(), kHead + sizeof(ConfigBlock) + kTail) << p.name;
    std::string expected = p.found ? BlockBytes(Config()) : BlockBytes(shipped::Build());
    EXPECT_TRUE(after.substr(kHead, sizeof(ConfigBlock)) == expected) << p.name;
    EXPECT_EQ(after.substr(0, kHead), std::string(kHead, '\x90')) << p.name;
    EXPECT_EQ(after.substr(kHead + sizeof(ConfigBlock)), std::string(kTail, '\xCC')) << p.name;
    auto perms = fs::status(pc.HostPath('C', p.file)).permissions();
    EXPECT_EQ(perms & fs::perms::all, fs::perms(0755)) << p.name;
    EXPECT_FALSE(fs::exists(pc.HostPath('C', "kvn.$$$"))) << p.name;
    SetProgramStartDir("");
    fs::remove_all(drive);
  }
}

TEST(StoreConfigBlock, RefusesWhatItCannotWriteAndLeavesTheFileAlone) {
  struct Case {
    const char* name;
    bool readOnly, withMarker, readOnlyDrive;
    StoreResult result;
  };
  // clang-format off
  const Case cases[] = {
    {"read-only file",     true,  true,  false, StoreResult::CannotModify},
    {"no marker",          false, false, false, StoreResult::NoMarker},
    {"write-protected",    false, true,  true,  StoreResult::CannotModify},
  };
  // clang-format on
  for (const auto& c : cases) {
    testkit::TestPc pc({.drives = {{.letter = 'C', .readOnly = c.readOnlyDrive}}});
    pc.WriteHostFile('C', "KVN.EXE", ProgramImage(c.withMarker));
    std::string before = pc.ReadHostFile('C', "KVN.EXE");
    if (c.readOnly) fs::permissions(pc.HostPath('C', "KVN.EXE"), fs::perms(0444), fs::perm_options::replace);
    ChangedSettings changed;
    EXPECT_EQ(WriteConfigBlock(), c.result) << c.name;
    EXPECT_TRUE(pc.ReadHostFile('C', "KVN.EXE") == before) << c.name;
    EXPECT_FALSE(fs::exists(pc.HostPath('C', "kvn.$$$"))) << c.name;
    if (c.readOnly) {
      // Clearing the read-only bit is all a successful store needs.
      fs::permissions(pc.HostPath('C', "KVN.EXE"), fs::perms(0644), fs::perm_options::replace);
      EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored) << c.name;
    }
  }
}

TEST(StoreConfigBlock, StoringTwiceWritesTheSameBytesAtTheSamePlace) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
  ChangedSettings changed;
  ASSERT_EQ(WriteConfigBlock(), StoreResult::Stored);
  std::string first = pc.ReadHostFile('C', "KVN.EXE");
  ASSERT_EQ(WriteConfigBlock(), StoreResult::Stored);
  EXPECT_TRUE(pc.ReadHostFile('C', "KVN.EXE") == first);
  // The tails of the strings go back as they are in memory.
  EXPECT_EQ(first.substr(kHead + offsetof(ConfigBlock, CopyTarget), 10), std::string("\x09") + "D:\\BACKUP");
}

TEST(StoreConfigBlock, KeepsTheHiddenAndSystemAttributesOfTheProgramFile) {
  // clang-format off
  //                     attributes before  after the store
  const uint8_t cases[][2] = {
      {0x20,             0x20},
      {0x02,             0x22},
      {0x04,             0x24},
      {0x26,             0x26},
  };
  // clang-format on
  for (const auto& c : cases) {
    testkit::TestPc pc;
    pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
    ASSERT_EQ(pc::SetFileAttr("C:\\KVN.EXE", c[0]), 0) << int(c[0]);
    ChangedSettings changed;
    EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored) << int(c[0]);
    uint8_t attr = 0;
    ASSERT_EQ(pc::GetFileAttr("C:\\KVN.EXE", attr), 0) << int(c[0]);
    EXPECT_EQ(int(attr), int(c[1])) << "before " << int(c[0]);
  }
}

TEST(StoreConfigBlock, StoresIntoAProgramFileThatIsRunning) {
  // Linux refuses to open a running program for writing; the store must
  // still succeed, since that is how it always finds its own file.
  testkit::TestPc pc;
  std::string host = pc.HostPath('C', "KVN.EXE");
  fs::copy_file("/bin/sleep", host);
  std::string image = pc.ReadHostFile('C', "KVN.EXE");
  size_t head = image.size();
  std::ofstream(host, std::ios::app | std::ios::binary) << BlockBytes(shipped::Build());
  fs::permissions(host, fs::perms(0755), fs::perm_options::replace);
  pid_t child = 0;
  char arg0[] = "KVN.EXE", arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  // posix_spawn returns once the child runs the file.
  ASSERT_EQ(posix_spawn(&child, host.c_str(), nullptr, nullptr, argv, nullptr), 0);
  ChangedSettings changed;
  StoreResult result = WriteConfigBlock();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(result, StoreResult::Stored);
  std::string after = pc.ReadHostFile('C', "KVN.EXE");
  ASSERT_EQ(after.size(), head + sizeof(ConfigBlock));
  EXPECT_TRUE(after.substr(head) == BlockBytes(Config()));
}

TEST(StoreConfigBlock, ShowsEachOutcomeOnTheBottomRowForHalfASecond) {
  struct Case {
    StoreResult result;
    const char* text;
    uint8_t attr;
  };
  // clang-format off
  const Case cases[] = {
    {StoreResult::CannotModify, " UNABLE TO MODIFY Kestravolin ! ",        0x4E},
    {StoreResult::NoMarker,     " UNABLE TO LOCATE CONFIGURATION DATA ! ", 0x4E},
    {StoreResult::WriteFailed,  " ERROR WRITING CONFIGURATION DATA ! ",    0x4E},
    {StoreResult::Stored,       " CONFIGURATION DATA STORED ! ",           0x1E},
    {StoreResult::NotFound,     "",                                        0x4E},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(StoreMessage(c.result), c.text);
    if (*c.text) {
      EXPECT_EQ(StoreMessageAttr(c.result), c.attr) << c.text;
    }
  }

  testkit::TestPc pc({.display = "mono"});
  pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
  int h = kit::ScreenHeight();
  kit::FillCells(h, 1, 80, 'x', 0x70);
  uint64_t start = pc::NowMs();
  StoreConfigBlock();
  EXPECT_GE(pc::NowMs() - start, 500u);
  EXPECT_EQ(pc.Row(h), std::string(80, ' '));
  EXPECT_EQ(pc.Attrs(h, 1, 3), "07 07 07");
}

}  // namespace
}  // namespace kvn
