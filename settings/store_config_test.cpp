#include "settings/store_config.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/machine/clock.h"
#include "pc/machine/host_calls.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHead = 1000;  // bytes in front of the block in the fixture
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

// The names of what a host folder holds besides directories, sorted.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.is_directory() || e.is_symlink()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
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
  std::string file;      // where KVN.EXE lies, relative to C:'s root
  std::string startDir;  // the directory current at program start
  std::string path;      // the DOS PATH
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
    EXPECT_EQ(Names(fs::path(pc.HostPath('C', p.file)).parent_path()), std::vector<std::string>{"KVN.EXE"})
        << p.name << ": the new copy is not left behind";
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
    EXPECT_EQ(Names(pc.HostDir('C')), std::vector<std::string>{"KVN.EXE"}) << c.name;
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

TEST(StoreConfigBlock, AFileThatAlreadyHoldsTheSettingsIsNotRewritten) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
  const std::string program = pc.HostPath('C', "KVN.EXE");
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(program.c_str(), &before), 0);
  EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored) << "the shipped settings, unchanged";
  ASSERT_EQ(stat(program.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the program file was written again";

  ChangedSettings changed;
  EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored);
  ASSERT_EQ(stat(program.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "changed settings make a new copy";
  before = after;
  EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored);
  ASSERT_EQ(stat(program.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "stored once, the same settings are not written again";
  EXPECT_TRUE(pc.ReadHostFile('C', "KVN.EXE").substr(kHead, sizeof(ConfigBlock)) == BlockBytes(Config()));
}

TEST(StoreConfigBlock, NeverWritesAFileOfTheUsersOrOneALinkLeadsTo) {
  // Entries beside the program file whose names a store might once have
  // taken for its new copy; the user's file and what the links lead to stay.
  struct Case {
    const char* name;
    const char* entry;  // "file", "link" or "dangling"
  };
  const Case cases[] = {{"a file of the user", "file"}, {"a link to a file", "link"}, {"a dangling link", "dangling"}};
  const std::vector<std::string> names = {"KVN.$$$", "kvn.$$$", "KVN.TMP", "00000000"};
  for (const auto& c : cases) {
    testkit::TestPc pc;
    pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
    pc.MakeHostDir('C', "keep");
    std::string victim = pc.HostPath('C', "keep/victim.txt");
    if (std::string(c.entry) != "dangling") pc.WriteHostFile('C', "keep/victim.txt", "the user's own");
    for (const auto& n : names) {
      if (std::string(c.entry) == "file") pc.WriteHostFile('C', n, "the user's own " + n);
      else fs::create_symlink(victim, pc.HostPath('C', n));
    }
    std::vector<std::string> before = Names(pc.HostDir('C'));
    ChangedSettings changed;
    EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored) << c.name;
    EXPECT_EQ(Names(pc.HostDir('C')), before) << c.name << ": an entry added or removed";
    for (const auto& n : names) {
      if (std::string(c.entry) == "file") {
        EXPECT_EQ(pc.ReadHostFile('C', n), "the user's own " + n) << c.name;
      } else {
        EXPECT_TRUE(fs::is_symlink(pc.HostPath('C', n))) << c.name;
      }
    }
    if (std::string(c.entry) == "dangling") EXPECT_FALSE(fs::exists(victim)) << c.name;
    else EXPECT_EQ(pc.ReadHostFile('C', "keep/victim.txt"), "the user's own") << c.name;
    EXPECT_TRUE(pc.ReadHostFile('C', "KVN.EXE").substr(kHead, sizeof(ConfigBlock)) == BlockBytes(Config())) << c.name;
  }
}

// Runs `body` in a child process (the test's PC goes with it) and gives its
// exit code; -1 when it did not end by itself.
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StoreConfigBlock, TwoCopiesStoringAtOnceNeverWriteIntoEachOthersFile) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
  const std::string before = pc.ReadHostFile('C', "KVN.EXE");
  constexpr int kStores = 300;
  // Each copy stores settings of its own, changed before every store.
  auto run = [](int copy) {
    for (int i = 0; i < kStores; ++i) {
      Config().TreeBufferBytes = uint16_t(1000 + 2 * i + copy);
      Config().CopyTarget.Set(copy ? "D:\\SECOND" : "D:\\FIRST");
      if (StoreResult result = WriteConfigBlock(); result != StoreResult::Stored) return 10 + int(result);
    }
    return 0;
  };
  ConfigBlock saved = Config();
  {
    // A store before the copies part: they must not draw the same names.
    ChangedSettings changed;
    ASSERT_EQ(WriteConfigBlock(), StoreResult::Stored);
  }
  pid_t copies[2];
  for (int copy = 0; copy < 2; ++copy) {
    copies[copy] = fork();
    if (copies[copy] == 0) _exit(run(copy));
  }
  for (int copy = 0; copy < 2; ++copy) {
    int status = 0;
    ASSERT_EQ(waitpid(copies[copy], &status, 0), copies[copy]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "copy " << copy << " failed a store (10 + its result): " << WEXITSTATUS(status);
  }
  // The file is whole, and holds the last settings of one of the two.
  std::string after = pc.ReadHostFile('C', "KVN.EXE");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after.substr(0, kHead) == before.substr(0, kHead));
  EXPECT_TRUE(after.substr(kHead + sizeof(ConfigBlock)) == before.substr(kHead + sizeof(ConfigBlock)));
  bool oneOfThem = false;
  for (int copy = 0; copy < 2; ++copy) {
    Config() = saved;
    Config().TreeBufferBytes = uint16_t(1000 + 2 * (kStores - 1) + copy);
    Config().CopyTarget.Set(copy ? "D:\\SECOND" : "D:\\FIRST");
    oneOfThem |= after.substr(kHead, sizeof(ConfigBlock)) == BlockBytes(Config());
  }
  Config() = saved;
  EXPECT_TRUE(oneOfThem) << "the stored block is a mixture";
  EXPECT_EQ(Names(pc.HostDir('C')), std::vector<std::string>{"KVN.EXE"});
}

// Mounts of this process's own, unseen by the rest of the machine: a mount
// namespace of its own (with a user namespace of its own when it is not
// root, mapped to the user's own ids).
bool PrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return bool(out);
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The store fails at each step after its new copy is made; the copy goes
// and the program file stays as it was.
TEST(StoreConfigBlock, AFailedStoreRemovesItsNewCopy) {
  struct Case {
    const char* what;
    bool linked;  // KVN.EXE is a link to other/KVN.EXE
    int (*store)(testkit::TestPc& pc);
  };
  const Case cases[] = {
      {"the disk is full while the copy is written", false,
       [](testkit::TestPc&) {
         // A file size limit stops the write as a full disk does.
         signal(SIGXFSZ, SIG_IGN);
         struct rlimit limit = {kHead, kHead};
         setrlimit(RLIMIT_FSIZE, &limit);
         ChangedSettings changed;
         return WriteConfigBlock() == StoreResult::WriteFailed ? 0 : 1;
       }},
      {"the copy cannot take the program file's place", true,
       [](testkit::TestPc& pc) {
         // The program file, reached through a link, lies on another file
         // system than the folder the copy is made in: the rename fails.
         std::string other = pc.HostPath('C', "other");
         if (!PrivateMounts() || mount("none", other.c_str(), "tmpfs", 0, nullptr) != 0) return 3;
         pc.WriteHostFile('C', "other/KVN.EXE", ProgramImage());
         ChangedSettings changed;
         StoreResult result = WriteConfigBlock();
         bool kept = pc.ReadHostFile('C', "other/KVN.EXE") == ProgramImage();
         umount(other.c_str());
         return result == StoreResult::WriteFailed && kept ? 0 : 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    std::vector<std::string> names;
    if (c.linked) {
      pc.MakeHostDir('C', "other");
      fs::create_symlink("other/KVN.EXE", pc.HostPath('C', "KVN.EXE"));
      names = {"KVN.EXE", "other"};
    } else {
      pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
      names = {"KVN.EXE"};
    }
    int result = InChild([&] { return c.store(pc); });
    if (result == 3) {
      std::cout << "[ NOT TRIED] " << c.what << ": no private mount namespace here\n";
      continue;
    }
    EXPECT_EQ(result, 0);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(pc.HostDir('C'))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, names) << "the new copy was left behind";
    if (!c.linked) {
      EXPECT_TRUE(pc.ReadHostFile('C', "KVN.EXE") == ProgramImage());
    }
  }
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

namespace kvn {
namespace {

using pc::hostcall::Kind;

struct StoreFixture {
  testkit::TestPc pc;
  ChangedSettings changed;
  StoreResult result = StoreResult::NotFound;
  StoreFixture() { pc.WriteHostFile('C', "KVN.EXE", ProgramImage()); }
};

// The store into the program file, failed at each of its host calls (a
// full disk, a failing disk) and ended at each: the program file is the
// old one or the new one whole, nothing but it and a temporary file of the
// pattern is left, and a failure is never a success.
TEST(StoreConfigBlock, AtEveryHostCallTheProgramFileIsTheOldOneOrTheNewOneWhole) {
  testkit::RunAtEveryCall<StoreFixture>({
      .name = "the store into KVN.EXE",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::Chmod, Kind::Rename, Kind::Unlink},
      .errors = {EIO, ENOSPC},
      .op = [](StoreFixture& f) { f.result = WriteConfigBlock(); },
      .check =
          [&](StoreFixture& f, const testkit::Trial& t) {
            const std::string now = f.pc.ReadHostFile('C', "KVN.EXE");
            const std::string stored = std::string(kHead, '\x90') + BlockBytes(Config()) + std::string(kTail, '\xCC');
            EXPECT_TRUE(now == ProgramImage() || now == stored) << "a damaged program file";
            for (const std::string& n : Names(f.pc.HostDir('C')))
              EXPECT_TRUE(n == "KVN.EXE" || (n.starts_with("~kv") && n.ends_with(".$$$") && t.killed)) << n;
            if (t.killed) return;
            // Every call of these is made before the copy takes the file's place.
            EXPECT_EQ(f.result == StoreResult::Stored, !t.armed);
            if (f.result == StoreResult::Stored) {
              EXPECT_TRUE(now == stored);
            } else {
              EXPECT_TRUE(t.armed);
              EXPECT_TRUE(now == ProgramImage());
              EXPECT_EQ(LastStoreCause(), t.error == EIO ? pc::kWriteFault : pc::kDiskFull);
            }
          },
  });
}

// The store at exit that fails: its message goes with the screen, and is
// said on standard error once the terminal is back.
TEST(StoreConfigBlock, AFailureAtExitIsSaidOnStandardErrorOnceTheScreenIsGone) {
  {
    testkit::TestPc pc;
    pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
    ASSERT_EQ(pc::SetFileAttr("C:\\KVN.EXE", pc::FileAttr::kReadOnly), 0);
    kit::FillCells(1, 1, 80, 'x', 0x07);  // the screen is in use
    ChangedSettings changed;
    StoreConfigBlock(true);
    EXPECT_EQ(pc::headless::HostErrors(), "");
  }
  EXPECT_NE(pc::headless::HostErrors().find("UNABLE TO MODIFY Kestravolin ! (ACCESS DENIED)"), std::string::npos)
      << pc::headless::HostErrors();
  {
    // Stored, or in the configuration dialog: nothing on standard error.
    testkit::TestPc pc;
    pc.WriteHostFile('C', "KVN.EXE", ProgramImage());
    kit::FillCells(1, 1, 80, 'x', 0x07);
    ChangedSettings changed;
    StoreConfigBlock(true);
    ASSERT_EQ(pc::SetFileAttr("C:\\KVN.EXE", pc::FileAttr::kReadOnly), 0);
    Config().CopyTarget.Set("D:\\ELSEWHERE");
    StoreConfigBlock(false);
  }
  EXPECT_EQ(pc::headless::HostErrors(), "");
}

}  // namespace
}  // namespace kvn
