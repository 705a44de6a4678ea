// What the host keeps from the PC: folders it may not read or enter, and the
// kernel's own file systems, which hold no files of a user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/internal/dos/pseudo_mounts.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// Any error ends the loop, so a search that is refused gives an empty set just as one without
// matches does. The set also makes the order of the listing irrelevant.
std::set<std::string> Names(const std::string& pattern, uint8_t mask) {
  std::set<std::string> names;
  SearchRec rec;
  for (uint16_t e = FindFirst(pattern, mask, rec); e == 0; e = FindNext(rec)) names.insert(rec.name);
  return names;
}

TEST(HostLimits, PermissionErrorsAreAccessDenied) {
  // Root passes every permission check of the host; the run as an ordinary
  // user checks this.
  if (geteuid() == 0) GTEST_SKIP() << "root may read and enter every directory";
  DosDrives pc;
  pc.Write('C', "locked/b.txt", "b");
  pc.Write('C', "noenter/a.txt", "a");
  pc.Write('C', "nolist/c.txt", "c");
  pc.Write('C', "secret.txt", "s");
  // The files are written before the modes change, as an ordinary user could no longer make them
  // in a directory of mode 0.
  ASSERT_EQ(chmod(pc.HostPath('C', "locked").c_str(), 0), 0);
  // Read without search permission: the host gives the names in the directory but lets nobody
  // reach what they stand for.
  ASSERT_EQ(chmod(pc.HostPath('C', "noenter").c_str(), 0644), 0);
  // Search without read permission: the host would open c.txt by its exact name, but the directory
  // cannot be listed. The PC is expected to refuse both.
  ASSERT_EQ(chmod(pc.HostPath('C', "nolist").c_str(), 0311), 0);
  ASSERT_EQ(chmod(pc.HostPath('C', "secret.txt").c_str(), 0), 0);
  uint16_t h = 0;
  // The calls run in order while the table is built, before the first check. They share h and rec,
  // whose contents are not looked at.
  SearchRec rec;
  // clang-format off
  // what                                     error
  const struct { const char* what; uint16_t error; } kCases[] = {
    {"find C:\\LOCKED\\*.*",                  FindFirst("C:\\LOCKED\\*.*", 0x3F, rec)},
    {"cd C:\\LOCKED",                         ChangeDir("C:\\LOCKED")},
    {"open C:\\LOCKED\\B.TXT",                OpenFile("C:\\LOCKED\\B.TXT", kOpenRead, h)},
    {"find C:\\NOENTER\\*.*",                 FindFirst("C:\\NOENTER\\*.*", 0x3F, rec)},
    {"cd C:\\NOENTER",                        ChangeDir("C:\\NOENTER")},
    {"open C:\\NOENTER\\A.TXT",               OpenFile("C:\\NOENTER\\A.TXT", kOpenRead, h)},
    {"find C:\\NOLIST\\*.*",                  FindFirst("C:\\NOLIST\\*.*", 0x3F, rec)},
    {"open C:\\NOLIST\\C.TXT",                OpenFile("C:\\NOLIST\\C.TXT", kOpenRead, h)},
    {"open C:\\SECRET.TXT",                   OpenFile("C:\\SECRET.TXT", kOpenRead, h)},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(c.error, kAccessDenied) << c.what;
  std::string cwd;
  // Drives are numbered from 1 for A, so 3 is C.
  ASSERT_EQ(GetCurrentDir(3, cwd), 0);
  EXPECT_EQ(cwd, "C:\\") << "a refused change keeps the directory";
  // The mask 0x10 adds directories to the plain files, so SECRET.TXT is expected too. Listing a
  // name needs permission on the parent only, not on the entry.
  EXPECT_EQ(Names("C:\\*.*", 0x10), (std::set<std::string>{"LOCKED", "NOENTER", "NOLIST", "SECRET.TXT"}))
      << "the folders stay listed where they are";
}

TEST(HostLimits, ReadsTheMountTableOfTheKernel) {
  // In this format the mount point is the fifth field and the type follows the lone dash. Fields
  // such as shared:7 may stand before the dash in any number, so the type has no fixed position.
  const std::string text =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "23 1 0:22 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
      "24 23 0:23 / /sys/fs/cgroup rw master:1 shared:9 - cgroup2 cgroup2 rw\n"
      "25 1 8:1 / /home rw - ext4 /dev/sda1 rw\n"
      "26 1 0:24 / /dev rw - devtmpfs udev rw\n"
      "27 26 0:25 / /dev/shm rw - tmpfs tmpfs rw\n"
      "28 1 0:26 / /mnt/my\\040stats rw - debugfs debugfs rw\n"
      "29 1 0:26 / / rw - proc proc rw\n"
      "broken line\n";
  // A mount point is filed under its parent: /sys/fs/cgroup becomes "cgroup" in "/sys/fs". The
  // \040 is an octal escape for a space, which gives "my stats".
  dos::PseudoMounts mounts = dos::ParsePseudoMounts(text);
  // clang-format off
  // directory     pseudo mount points in it
  const struct { const char* dir; std::vector<std::string> names; } kCases[] = {
    {"/",          {"proc", "sys", "dev"}},
    {"/sys/fs",    {"cgroup"}},
    {"/mnt",       {"my stats"}},
  };
  // clang-format on
  EXPECT_EQ(mounts.size(), std::size(kCases)) << "ext4 and tmpfs hold files of users; \"/\" is no entry";
  // The names are compared in order, that of the table's lines: proc, sys, dev.
  for (const auto& c : kCases) EXPECT_EQ(mounts[c.dir], c.names) << c.dir;
}

// Gives an empty text when the table cannot be opened.
std::string HostMountTable() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HostLimits, PseudoFileSystemsAreEntriesOfNoDrive) {
  DosDrives pc;
  const std::string root = pc.Host('C');
  pc.MakeDir('C', "proc/1");
  pc.MakeDir('C', "sys/fs/cgroup");
  pc.MakeDir('C', "sys/fs/ext");
  pc.MakeDir('C', "data");
  // The directories are ordinary ones on the host; only this table makes two of them pseudo
  // mounts. The ext4 line shows that being a mount point is not enough to hide DATA.
  dos::SetPseudoMountsForTest("22 1 0:21 / " + root + "/proc rw - proc proc rw\n" + "24 23 0:23 / " + root +
                              "/sys/fs/cgroup rw - cgroup2 cgroup2 rw\n" + "25 1 8:1 / " + root +
                              "/data rw - ext4 /dev/sda1 rw\n");
  EXPECT_EQ(Names("C:\\*.*", 0x10), (std::set<std::string>{"DATA", "SYS"}));
  // Only the mount point itself goes: SYS and FS stay, and so does EXT beside the hidden cgroup.
  EXPECT_EQ(Names("C:\\SYS\\FS\\*.*", 0x10), (std::set<std::string>{".", "..", "EXT"}));
  // The hidden directory counts as absent, so the error is path not found, not access denied.
  EXPECT_EQ(ChangeDir("C:\\PROC"), kPathNotFound);
  SearchRec rec;
  EXPECT_EQ(FindFirst("C:\\PROC\\*.*", 0x10, rec), kPathNotFound);
  // Puts the real table back for the tests that run later in this process. The checks above are
  // EXPECTs, so a failed one does not skip this.
  dos::SetPseudoMountsForTest(HostMountTable());
}

TEST(HostLimits, TheHostsRootShowsNoneOfItsPseudoFileSystems) {
  dos::PseudoMounts host = dos::ParsePseudoMounts(HostMountTable());
  if (host["/"].empty()) GTEST_SKIP() << "no pseudo file system is mounted in /";
  DosDrives pc({{.letter = 'C'}, {.letter = 'D', .hostDir = "/"}});
  // The mask 0x16 takes in hidden and system entries as well as directories, so a pseudo mount
  // shown with such an attribute would still be caught.
  std::set<std::string> names = Names("D:\\*.*", 0x16);
  for (const auto& name : host["/"]) {
    std::string dos = name;
    // The search gives names in upper case. The cast matters because toupper is undefined for a
    // negative char.
    for (char& c : dos) c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(names.count(dos), 0u) << name;
  }
}

}  // namespace
}  // namespace pc
