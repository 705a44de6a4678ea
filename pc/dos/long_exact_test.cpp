// The entry of exactly one host name, the switch to exactly the host name
// given, and the host name of a listed 8.3 name while it still stands for
// the listed file.
#include "pc/dos/long_exact.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include "pc/dos/file_identity.h"
#include "pc/dos/long_fixture_test.h"
#include "pc/dos/replace_file.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::HostNames;
using dos::testing::ShortNames;

ino_t Inode(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(LongFindExact, FindsOnlyTheNameAsItStands) {
  DosDrives pc;
  pc.Write('C', "b.txt", "lower");
  pc.Write('C', "Docs/Notes From Meeting.txt", "notes");
  pc.MakeDir('C', "Docs/Sub");
  ExactEntry e;
  // B.TXT is how the 8.3 view shows b.txt, but no host file has that name.
  EXPECT_EQ(LongFindExact("C:\\B.TXT", e), kFileNotFound);
  EXPECT_EQ(LongFindExact("C:\\B.txt", e), kFileNotFound);
  ASSERT_EQ(LongFindExact("C:\\b.txt", e), kDosOk);
  EXPECT_EQ(e.size, 5u);
  EXPECT_EQ(e.id.inode, Inode(pc.HostPath('C', "b.txt")));
  EXPECT_TRUE(e.shortName.empty());
  pc.Write('C', "B.TXT", "upper!");
  ASSERT_EQ(LongFindExact("C:\\B.TXT", e, true), kDosOk);
  EXPECT_EQ(e.size, 6u);
  EXPECT_EQ(e.id.inode, Inode(pc.HostPath('C', "B.TXT")));
  EXPECT_EQ(e.shortName, "B.TXT");
  // The directories on the way are found as the long services find them.
  ASSERT_EQ(LongFindExact("C:\\DOCS\\Notes From Meeting.txt", e, true), kDosOk);
  EXPECT_EQ(e.shortName, ShortNames("C:\\DOCS\\").at("Notes From Meeting.txt"));
  ASSERT_EQ(LongFindExact("C:\\docs\\Sub", e), kDosOk);
  EXPECT_TRUE(FileAttr(e.attr).Directory());
  EXPECT_EQ(LongFindExact("C:\\Nowhere\\x", e), kPathNotFound);
  EXPECT_EQ(LongFindExact("C:\\DOCS\\" + std::string(256, 'x'), e), kPathNotFound);
}

// A host program "b" shows as B.EXE; a file of exactly that name beside it
// is another file, which only the exact look-up and switch reach.
TEST(LongFindExact, AnExactNameIsNotTheProgramItsAliasShows) {
  DosDrives pc;
  pc.Write('C', "B", "program");
  ASSERT_EQ(chmod(pc.HostPath('C', "B").c_str(), 0755), 0);
  pc.Write('C', "B.EXE", "not the program");
  ExactEntry e;
  ASSERT_EQ(LongFindExact("C:\\B.EXE", e), kDosOk);
  EXPECT_EQ(e.id.inode, Inode(pc.HostPath('C', "B.EXE")));
  // The switch to B.EXE exactly replaces B.EXE, and only when it is the
  // file agreed to.
  pc.Write('C', "new.tmp", "new");
  ASSERT_EQ(ReplaceFile("C:\\new.tmp", "C:\\B.EXE", {.agreed = e.id, .exactTarget = true}), kDosOk);
  EXPECT_EQ(pc.Read('C', "B.EXE"), "new");
  EXPECT_EQ(pc.Read('C', "B"), "program");
}

TEST(ReplaceFileExactly, MakesTheNameGivenBesideOneOfOtherCase) {
  DosDrives pc;
  pc.Write('C', "b.txt", "lower");
  pc.Write('C', "new.tmp", "new upper");
  const ino_t lower = Inode(pc.HostPath('C', "b.txt"));
  // Without the flag B.TXT is the 8.3 name of b.txt, which is not the
  // file agreed to (none): nothing changes.
  EXPECT_EQ(ReplaceFile("C:\\new.tmp", "C:\\B.TXT", {.agreed = kNoHostFile}), kEntryChanged);
  ASSERT_EQ(ReplaceFile("C:\\new.tmp", "C:\\B.TXT", {.agreed = kNoHostFile, .exactTarget = true}), kDosOk);
  EXPECT_EQ(HostNames(pc.Host('C')), (std::set<std::string>{"B.TXT", "b.txt"}));
  EXPECT_EQ(pc.Read('C', "B.TXT"), "new upper");
  EXPECT_EQ(Inode(pc.HostPath('C', "b.txt")), lower);
  // The old file's backup is exactly the name given too.
  pc.Write('C', "Notes.txt", "old notes");
  pc.Write('C', "NOTES.BAK", "another file");
  pc.Write('C', "next.tmp", "new notes");
  ASSERT_EQ(ReplaceFile("C:\\next.tmp", "C:\\Notes.txt", {.keepOldAs = "C:\\Notes.bak", .exactTarget = true}), kDosOk);
  EXPECT_EQ(pc.Read('C', "Notes.txt"), "new notes");
  EXPECT_EQ(pc.Read('C', "Notes.bak"), "old notes");
  EXPECT_EQ(pc.Read('C', "NOTES.BAK"), "another file");
}

TEST(ListedHostName, GivesTheHostNameWhileTheNameStandsForTheListedFile) {
  DosDrives pc;
  pc.Write('C', "A.TXT", "upper");
  pc.Write('C', "a.txt", "lower");
  const auto shown = ShortNames("C:\\");  // the listing a pane would make
  ASSERT_EQ(shown.at("A.TXT"), "A.TXT");
  std::string host;
  ASSERT_EQ(ListedHostName("C:\\" + shown.at("a.txt"), host), kDosOk);
  EXPECT_EQ(host, pc.HostPath('C', "a.txt"));
  ASSERT_EQ(ListedHostName("C:\\A.TXT", host), kDosOk);
  EXPECT_EQ(host, pc.HostPath('C', "A.TXT"));
  // Replaced by another program: the name stands for another file.
  ASSERT_EQ(rename(pc.HostPath('C', "A.TXT").c_str(), pc.HostPath('C', "gone.txt").c_str()), 0);
  pc.Write('C', "A.TXT", "another program's");
  EXPECT_EQ(ListedHostName("C:\\A.TXT", host), kEntryChanged);
  // Renamed away: A.TXT stands for a.txt now, and the listed file is gone.
  ASSERT_EQ(unlink(pc.HostPath('C', "A.TXT").c_str()), 0);
  EXPECT_EQ(ListedHostName("C:\\A.TXT", host), kFileNotFound);
  EXPECT_EQ(ListedHostName("C:\\NONE.TXT", host), kFileNotFound);
  // A name never listed is taken as it stands now.
  ASSERT_EQ(ListedHostName("C:\\GONE.TXT", host), kDosOk);
  EXPECT_EQ(host, pc.HostPath('C', "gone.txt"));
}

}  // namespace
}  // namespace pc
