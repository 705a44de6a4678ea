#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/replace_file.h"
#include "pc/internal/dos/temp_files.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

std::string HostNameOf(const std::string& dosName) {
  std::string host = dosName.substr(dosName.find_last_of('\\') + 1);
  for (char& ch : host) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return host;
}

TEST(TempFile, EachFileGetsANewNameOfThePatternAndIsMadeNew) {
  DosDrives pc;
  pc.MakeDir('C', "work");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string name;
    uint16_t h = 0;
    ASSERT_EQ(CreateTempFile("C:\\WORK", 0, name, h), 0);
    uint32_t done = 0;
    std::string text = "copy " + std::to_string(i);
    ASSERT_EQ(WriteFile(h, text.data(), uint32_t(text.size()), done), 0);
    EXPECT_EQ(CloseFile(h), 0);
    ASSERT_EQ(name.size(), 20u) << name;
    EXPECT_EQ(name.substr(0, 11), "C:\\WORK\\~KV");
    EXPECT_EQ(name.substr(11, 5).find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    EXPECT_EQ(name.substr(16), ".$$$");
    EXPECT_TRUE(dos::IsTempHostName(HostNameOf(name))) << name;
    EXPECT_TRUE(names.insert(name).second) << "a name given twice: " << name;
    // Each file keeps what was written into it: none was opened twice.
    EXPECT_EQ(pc.Read('C', "work/" + HostNameOf(name)), text);
  }
}

TEST(TempFile, FailsAsCreatingANewFileFails) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D', .readOnly = true}});
  pc.Write('D', "~kv00001.$$$", "a leftover on a drive the PC may not change");
  struct Case {
    const char* dir;
    uint16_t error;
  };
  for (Case c : {Case{"C:\\NOWHERE", kPathNotFound}, Case{"D:\\", kWriteProtected}, Case{"Q:\\", kInvalidDrive}}) {
    std::string name = "untouched";
    uint16_t h = 99;
    EXPECT_EQ(CreateTempFile(c.dir, 0, name, h), c.error) << c.dir;
    EXPECT_EQ(name, "untouched") << c.dir;
  }
  EXPECT_TRUE(pc.Exists('D', "~kv00001.$$$"));
}

TEST(TempFile, TheFirstOneInAFolderRemovesWhatKilledProgramsLeftThereAndNothingElse) {
  DosDrives pc;
  // Leftovers: files of the pattern nobody holds.
  const char* leftovers[] = {"~kv00001.$$$", "~kvabcde.$$$"};
  // Never removed: other names, the pattern in other case or shape, and
  // what is no regular file.
  const char* kept[] = {"~kv0001.$$$",   "~kv000001.$$$", "~KV00002.$$$", "~kv00003.txt",
                        "x~kv00004.$$$", "~kvxyz12.$$$",  "notes.txt"};
  for (const char* n : leftovers) pc.Write('C', n, "left");
  for (const char* n : kept) pc.Write('C', n, "mine");
  pc.MakeDir('C', "~kv00005.$$$");
  ASSERT_EQ(symlink("notes.txt", pc.HostPath('C', "~kv00006.$$$").c_str()), 0);
  std::string name;
  uint16_t h = 0;
  ASSERT_EQ(CreateTempFile("C:\\", 0, name, h), 0);
  CloseFile(h);
  for (const char* n : leftovers) EXPECT_FALSE(pc.Exists('C', n)) << n;
  for (const char* n : kept) EXPECT_EQ(pc.Read('C', n), "mine") << n;
  EXPECT_TRUE(pc.Exists('C', "~kv00005.$$$"));
  EXPECT_TRUE(pc.Exists('C', "~kv00006.$$$"));
  // The program's own file, closed but not yet renamed, is still its own.
  dos::SweepTemps(pc.Host('C'), true);
  EXPECT_TRUE(pc.Exists('C', HostNameOf(name)));
  // Renamed, it is the user's file: the PC no longer holds it.
  ASSERT_EQ(RenameFile(name, "C:\\KEPT.TXT"), 0);
  EXPECT_FALSE(dos::AnyTempOwned());
  dos::SweepTemps(pc.Host('C'), true);
  EXPECT_TRUE(pc.Exists('C', "kept.txt"));
  EXPECT_EQ(CreateTempFile("C:\\", 0, name, h), 0);
  CloseFile(h);
  ASSERT_TRUE(DiscardTempFile(name));
  EXPECT_FALSE(pc.Exists('C', HostNameOf(name)));
  // Only the program's own temporary file is discarded.
  EXPECT_FALSE(DiscardTempFile("C:\\NOTES.TXT"));
  EXPECT_TRUE(pc.Exists('C', "notes.txt"));
}

// A file a sweep took for a leftover in the instant between its create and
// its maker's lock has no name by the time the lock is held: the maker
// sees that and makes another.
TEST(TempFile, AFileSweptBeforeItsLockWasHeldIsNotOwned) {
  DosDrives pc;
  pc.Write('C', "~kv00077.$$$", "just made");
  int fd = open(pc.HostPath('C', "~kv00077.$$$").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(unlink(pc.HostPath('C', "~kv00077.$$$").c_str()), 0);
  // The maker's lock, then its one look at the file.
  const int lockFd = dos::HoldTemp(fd);
  ASSERT_GE(lockFd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_FALSE(dos::OwnTemp(lockFd, st.st_dev, st.st_ino, st.st_nlink));
  EXPECT_FALSE(dos::OwnsTemp(st.st_dev, st.st_ino));
  close(fd);
}

// A program's start sweeps its own folder: what a killed store into its
// program file left goes, unless the PC may not change that drive.
TEST(TempFile, AProgramsStartRemovesTheLeftoversBesideItsFile) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "a read-only drive" : "a drive");
    DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C', .readOnly = readOnly}});
    pc.Write('C', "KVN.EXE", "the program");
    pc.Write('C', "~kv0abcd.$$$", "a copy of the program a killed store left");
    pc::internal::ShutdownDos();
    pc::BootOptions options;
    options.machine.drives = {{.letter = 'C', .hostDir = pc.Host('C'), .readOnly = readOnly}};
    options.hostCwd = pc.Host('C');
    options.hostEnvironment = {"PATH="};
    options.programPath = pc.HostPath('C', "KVN.EXE");
    pc.Start(options);
    EXPECT_EQ(pc.Exists('C', "~kv0abcd.$$$"), readOnly);
    EXPECT_EQ(pc.Read('C', "KVN.EXE"), "the program");
  }
}

// A second program of the PC holds a temporary file in the folder; it is
// never taken for a leftover while that program runs, and is one once the
// program has been killed.
TEST(TempFile, AFileAnotherRunningProgramOwnsIsLeftUntilThatProgramIsGone) {
  DosDrives pc;
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  if (child == 0) {
    std::string name;
    uint16_t h = 0;
    char c = CreateTempFile("C:\\", 0, name, h) == 0 ? 'y' : 'n';
    CloseFile(h);  // closed: the PC still holds it until it is renamed or removed
    (void)!write(ready[1], &c, 1);
    (void)!read(hold[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto temps = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(pc.Host('C')))
      n += dos::IsTempHostName(e.path().filename().string());
    return n;
  };
  ASSERT_EQ(temps(), 1);
  dos::SweepTemps(pc.Host('C'), true);
  EXPECT_EQ(temps(), 1) << "a running program's file was removed";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  dos::SweepTemps(pc.Host('C'), true);
  EXPECT_EQ(temps(), 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

}  // namespace
}  // namespace pc
