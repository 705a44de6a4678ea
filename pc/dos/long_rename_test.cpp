// Renames of host names, within a drive (7156h) and between drives on one
// host file system (MoveAcrossDrives).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pc/dos/dirs.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_fixture_test.h"
#include "tests/kit/temp_dir.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::HostNames;

// An inode read before a move and again after it tells a rename from a copy, which would have an
// inode of its own. lstat looks at a link itself rather than at what it points to; 0 stands for a
// name that cannot be looked up.
ino_t Inode(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(LongRename, RenamesAndMovesWithinADriveUnderTheNamesGiven) {
  DosDrives pc;
  pc.Write('C', "readme.txt", "read me");
  pc.Write('C', "Old Name.txt", "old");
  pc.Write('C', "Project/src/main.c", "main");
  pc.MakeDir('C', "Archive");
  const ino_t readme = Inode(pc.HostPath('C', "readme.txt"));
  ASSERT_EQ(LongRenameFile("C:\\readme.txt", "C:\\ReadMe.TXT"), 0);  // a change of case alone
  EXPECT_EQ(HostNames(pc.Host('C')), (std::set<std::string>{"Archive", "Old Name.txt", "Project", "ReadMe.TXT"}));
  EXPECT_EQ(Inode(pc.HostPath('C', "ReadMe.TXT")), readme);
  ASSERT_EQ(LongRenameFile("C:\\old name.txt", "C:\\Archive\\New Name 2024.txt"), 0);
  EXPECT_EQ(pc.Read('C', "Archive/New Name 2024.txt"), "old");
  // A directory goes into another one whole, as a move does.
  const ino_t project = Inode(pc.HostPath('C', "Project"));
  ASSERT_EQ(LongRenameFile("C:\\Project", "C:\\Archive\\Project (old)"), 0);
  EXPECT_EQ(Inode(pc.HostPath('C', "Archive/Project (old)")), project);
  // Reading through the new DOS path also exercises what Move does after the host rename: listings
  // kept for the old directory are dropped, and the new name is noted in its parent.
  EXPECT_EQ(dos::testing::ReadLong("C:\\Archive\\Project (old)\\src\\main.c"), "main");
  // Both names resolve to one host path, so Move returns before the host call; RENAME_NOREPLACE
  // would refuse a name that exists, even the source's own.
  EXPECT_EQ(LongRenameFile("C:\\ReadMe.TXT", "C:\\ReadMe.TXT"), 0);  // itself: nothing to do
}

TEST(LongRename, RefusesWhatWouldReplaceOrBreakSomething) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D'}, {.letter = 'E', .readOnly = true}});
  pc.Write('C', "Letter.txt", "letter");
  pc.Write('C', "Taken.txt", "taken");
  pc.Write('C', "Busy.txt", "busy");
  pc.Write('C', "Tree/In Use/x.txt", "x");
  pc.Write('E', "Fixed.txt", "e");
  // Drive C keeps this directory as its current one while D is changed next, and Move looks at the
  // current directory of each present drive, so C:\Tree counts as in use for the table below.
  ASSERT_EQ(LongChangeDir("C:\\Tree\\In Use"), 0);
  ASSERT_EQ(LongChangeDir("D:\\"), 0);
  uint16_t busy = 0, taken = 0;
  // The handle stays open through the whole table, since the Busy.txt row is refused only while a
  // handle is open on that device and inode.
  ASSERT_EQ(LongOpenFile("C:\\Busy.txt", kOpenRead, 0, kActionOpen, busy, taken), 0);
  // clang-format off
  // from                  to                          error
  const struct { const char* from; const char* to; uint16_t error; } kCases[] = {
    {"C:\\Letter.txt",     "C:\\Taken.txt",            kAccessDenied},    // never over a file
    {"C:\\Letter.txt",     "C:\\Tree",                 kAccessDenied},    // nor a directory
    {"C:\\Letter.txt",     "D:\\Letter.txt",           kNotSameDevice},
    {"C:\\Busy.txt",       "C:\\Free.txt",             kAccessDenied},    // open
    {"C:\\Tree",           "C:\\Tree\\In Use\\Tree",   kAccessDenied},    // into itself
    {"C:\\Tree",           "C:\\Forest",               kAccessDenied},    // holds a current directory
    {"C:\\NUL",            "C:\\x.txt",                kAccessDenied},
    {"C:\\Letter.txt",     "C:\\CON",                  kAccessDenied},
    {"C:\\None.txt",       "C:\\x.txt",                kFileNotFound},
    {"C:\\None\\x.txt",    "C:\\x.txt",                kPathNotFound},
    {"C:\\Letter.txt",     "C:\\None\\x.txt",          kPathNotFound},
    {"E:\\Fixed.txt",      "E:\\Moved.txt",            kWriteProtected},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Both Tree rows are stopped by the current-directory check, before the host rename. A missing
    // directory in the new name gives kPathNotFound because it comes up at lookup; Move turns that
    // code into kAccessDenied only when the new name fails to parse.
    EXPECT_EQ(LongRenameFile(c.from, c.to), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(DosError(), c.error);
  }
  CloseFile(busy);
  EXPECT_EQ(HostNames(pc.Host('C')), (std::set<std::string>{"Busy.txt", "Letter.txt", "Taken.txt", "Tree"}));
  EXPECT_EQ(pc.Read('C', "Taken.txt"), "taken");
  EXPECT_TRUE(HostNames(pc.Host('D')).empty());
}

// Two drives on one host file system, and one on another when the machine
// has one (a memory file system beside the disk).
struct TwoFolders {
  // The tests declare this before the DosDrives that use the folders; locals are destroyed in
  // reverse order, so the drives are gone before the folders are.
  testkit::TempDir one, two;
  explicit TwoFolders(std::string_view secondParent = {}) : two(secondParent) {}
};

TEST(MoveAcrossDrives, IsOneRenameOnOneHostFileSystem) {
  TwoFolders folders;
  DosDrives pc({{.letter = 'C', .hostDir = folders.one.Path()}, {.letter = 'D', .hostDir = folders.two.Path()}});
  pc.Write('C', "My Notes.txt", "notes");
  pc.Write('C', "Photos 2024/Beach.JPG", "jpeg");
  pc.Write('D', "Taken.txt", "taken");
  pc.MakeDir('D', "Inbox");
  const ino_t notes = Inode(pc.HostPath('C', "My Notes.txt"));
  const ino_t photos = Inode(pc.HostPath('C', "Photos 2024"));
  ASSERT_EQ(MoveAcrossDrives("C:\\My Notes.txt", "D:\\Inbox\\My Notes.txt"), 0);
  EXPECT_EQ(Inode(pc.HostPath('D', "Inbox/My Notes.txt")), notes);
  ASSERT_EQ(MoveAcrossDrives("C:\\photos 2024", "D:\\Photos 2024"), 0);
  EXPECT_EQ(Inode(pc.HostPath('D', "Photos 2024")), photos);
  EXPECT_EQ(dos::testing::ReadLong("D:\\Photos 2024\\Beach.JPG"), "jpeg");
  EXPECT_TRUE(HostNames(pc.Host('C')).empty());
  // Never over a name there; the caller's own drive works as a rename.
  pc.Write('C', "Taken.txt", "mine");
  EXPECT_EQ(MoveAcrossDrives("C:\\Taken.txt", "D:\\Taken.txt"), kAccessDenied);
  EXPECT_EQ(pc.Read('C', "Taken.txt"), "mine");
  EXPECT_EQ(pc.Read('D', "Taken.txt"), "taken");
  // MoveAcrossDrives only lifts the refusal of differing drives, so two names on C take the same
  // path as in LongRenameFile.
  EXPECT_EQ(MoveAcrossDrives("C:\\Taken.txt", "C:\\Kept.txt"), 0);
  EXPECT_EQ(pc.Read('C', "Kept.txt"), "mine");
}

TEST(MoveAcrossDrives, SaysNotSameDeviceBetweenHostFileSystems) {
  TwoFolders folders("/dev/shm");
  if (folders.two.Path().empty()) GTEST_SKIP() << "no second file system";
  struct stat a {
  }, b{};
  stat(folders.one.Path().c_str(), &a);
  stat(folders.two.Path().c_str(), &b);
  // With one device number for both folders the rename could succeed, and the error expected below
  // would not come up.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "the memory file system is the temporary folder's";
  DosDrives pc({{.letter = 'C', .hostDir = folders.one.Path()}, {.letter = 'D', .hostDir = folders.two.Path()}});
  pc.Write('C', "My Notes.txt", "notes");
  // A host rename cannot cross file systems, and Move has no copy to fall back on, so the host's
  // error comes back as a DOS one and the source stays where it was.
  EXPECT_EQ(MoveAcrossDrives("C:\\My Notes.txt", "D:\\My Notes.txt"), kNotSameDevice);
  EXPECT_EQ(pc.Read('C', "My Notes.txt"), "notes");
  EXPECT_TRUE(HostNames(pc.Host('D')).empty());
}

}  // namespace
}  // namespace pc
