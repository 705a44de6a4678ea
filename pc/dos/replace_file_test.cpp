/*
 * Checks file replacement, permission copying and file identity on real host folders. Files are
 * prepared directly on the host, changed through DOS names, then inspected again from the host, so
 * that both views must agree. Identity serves as evidence too: a replaced file must carry the
 * identity of its source, which shows that it was moved and not copied. The refusal cases also
 * check that the contents on both sides survive.
 */
#include "pc/dos/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// C: is a folder inside D:, as the home folder lies inside the root.
struct OverlappingDrives {
  // Member order matters: outer supplies the host folder, inner names a place in it, and both is
  // built on the two. Destruction runs backwards, so the overlapping drives go before the folder
  // under them.
  DosDrives outer{{{.letter = 'D'}}};
  std::string inner = outer.HostPath('D', "home");
  // The comma expression creates the folder before its path is handed over as the root of C:.
  DosDrives both{{{.letter = 'C', .hostDir = (std::filesystem::create_directories(inner), inner)},
                  {.letter = 'D', .hostDir = outer.Host('D')}}};
};

TEST(HostFileId, TellsOneFileByAnyOfItsNames) {
  OverlappingDrives pc;
  pc.both.Write('C', "a.txt", "a");
  pc.both.Write('C', "b.txt", "a");
  pc.both.MakeDir('C', "sub");
  // A hard link gives the same file a second name, whereas b.txt has equal bytes but is a file of
  // its own.
  ASSERT_EQ(link(pc.both.HostPath('C', "a.txt").c_str(), pc.both.HostPath('C', "sub/link.txt").c_str()), 0);
  // Makes "C:..\A.TXT" in the table mean C:\A.TXT.
  ASSERT_EQ(ChangeDir("C:\\SUB"), 0);
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"C:\\A.TXT", "D:\\HOME\\A.TXT", true},      // through two drives
      {"C:\\A.TXT", "C:..\\A.TXT", true},          // relative, from C:\SUB
      {"C:\\A.TXT", "c:/sub/../a.txt", true},      // written otherwise
      {"C:\\A.TXT", "C:\\SUB\\LINK.TXT", true},    // a second host link
      {"C:\\A.TXT", "C:\\B.TXT", false},           // same bytes, another file
      {"C:\\", "D:\\HOME", true},                  // a root and the folder it is
      {"C:\\SUB", "D:\\HOME\\SUB\\.", true},
  };
  for (const Case& c : cases) {
    HostFileId a, b;
    ASSERT_EQ(GetHostFileId(c.first, a), 0) << c.first;
    ASSERT_EQ(GetHostFileId(c.second, b), 0) << c.second;
    EXPECT_EQ(a == b, c.same) << c.first << " / " << c.second;
  }
  HostFileId id;
  // A missing last name, a missing directory and an unknown drive are told apart by their errors.
  EXPECT_EQ(GetHostFileId("C:\\NONE.TXT", id), kFileNotFound);
  EXPECT_EQ(DosError(), kFileNotFound);
  EXPECT_EQ(GetHostFileId("C:\\NODIR\\A.TXT", id), kPathNotFound);
  EXPECT_EQ(GetHostFileId("Q:\\A.TXT", id), kInvalidDrive);
}

TEST(ReplaceFile, PutsTheNewFileInPlaceOfTheOldInOneStep) {
  DosDrives pc;
  pc.Write('C', "new.tmp", "new contents");
  pc.Write('C', "ReadMe.txt", "old");
  chmod(pc.HostPath('C', "ReadMe.txt").c_str(), 0600);  // a private file stays private
  HostFileId before;
  ASSERT_EQ(GetHostFileId("C:\\NEW.TMP", before), 0);
  ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\README.TXT"), 0);
  EXPECT_EQ(pc.Read('C', "ReadMe.txt"), "new contents");  // the host name is kept
  EXPECT_FALSE(pc.Exists('C', "new.tmp"));
  struct stat st;
  ASSERT_EQ(stat(pc.HostPath('C', "ReadMe.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HostFileId after;
  ASSERT_EQ(GetHostFileId("C:\\README.TXT", after), 0);
  // The identity taken under the old name now answers to the new one.
  EXPECT_EQ(after, before);

  // A read-only new file stays read-only in its new place; a missing target
  // is simply made.
  pc.Write('C', "ro.tmp", "r");
  ASSERT_EQ(SetFileAttr("C:\\RO.TMP", FileAttr::kReadOnly | FileAttr::kArchive), 0);
  // The target was 0600 and the source has no owner's write bit, so the bit is taken away in the
  // new place.
  ASSERT_EQ(ReplaceFile("C:\\RO.TMP", "C:\\README.TXT"), 0);
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("C:\\README.TXT", attr), 0);
  EXPECT_TRUE(FileAttr(attr).ReadOnly());
  // Being read-only protects a file from being replaced, not from being moved: here the read-only
  // file is the source.
  ASSERT_EQ(ReplaceFile("C:\\README.TXT", "C:\\FRESH.TXT"), 0);
  EXPECT_EQ(pc.Read('C', "fresh.txt"), "r");
}

TEST(TakeHostPermissions, GivesANewFileTheOldOnesPrivacy) {
  DosDrives pc;
  pc.Write('C', "old.txt", "old");
  pc.Write('C', "new.tmp", "new");
  pc.Write('C', "open.txt", "open");
  chmod(pc.HostPath('C', "old.txt").c_str(), 0600);
  chmod(pc.HostPath('C', "new.tmp").c_str(), 0644);
  chmod(pc.HostPath('C', "open.txt").c_str(), 0664);
  auto mode = [&](const char* name) {
    struct stat st;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda must return
    // one.
    EXPECT_EQ(stat(pc.HostPath('C', name).c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  ASSERT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0600u);
  // The bits can widen as well as narrow: 0600 becomes 0664 after the model.
  ASSERT_EQ(TakeHostPermissions("C:\\OPEN.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0664u);
  // The owner's write bit is the file's own read-only attribute.
  ASSERT_EQ(SetFileAttr("C:\\NEW.TMP", FileAttr::kReadOnly), 0);
  // The model's 0600 loses its write bit because the file is read-only, which leaves 0400.
  ASSERT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0400u);

  EXPECT_EQ(TakeHostPermissions("C:\\NONE.TXT", "C:\\NEW.TMP"), kFileNotFound);
  EXPECT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NODIR\\X.TXT"), kPathNotFound);
  pc.MakeDir('C', "sub");
  // A directory exists but is no regular file, so it cannot be a model.
  EXPECT_EQ(TakeHostPermissions("C:\\SUB", "C:\\OLD.TXT"), kAccessDenied);
}

TEST(ReplaceFile, RefusesWhatDosWouldNotOverwrite) {
  // The second drive is there for the row that crosses drives.
  DosDrives pc({{.letter = 'C'}, {.letter = 'E'}});
  pc.Write('C', "a.tmp", "a");
  pc.Write('C', "ro.txt", "keep");
  pc.MakeDir('C', "dir");
  pc.Write('E', "e.txt", "e");
  ASSERT_EQ(SetFileAttr("C:\\RO.TXT", FileAttr::kReadOnly), 0);
  uint16_t open = 0;
  pc.Write('C', "busy.txt", "busy");
  // The handle stays open through the whole table, or the BUSY.TXT row would succeed.
  ASSERT_EQ(OpenFile("C:\\BUSY.TXT", kOpenRead, open), 0);
  struct Case {
    const char* source;
    const char* target;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\NONE.TMP", "C:\\X.TXT", kFileNotFound},
      {"C:\\A.TMP", "C:\\RO.TXT", kAccessDenied},
      {"C:\\A.TMP", "C:\\DIR", kAccessDenied},
      {"C:\\DIR", "C:\\X.TXT", kAccessDenied},
      {"C:\\A.TMP", "C:\\BUSY.TXT", kAccessDenied},
      {"C:\\A.TMP", "C:\\NUL", kAccessDenied},
      {"C:\\A.TMP", "E:\\E.TXT", kNotSameDevice},
      {"C:\\A.TMP", "C:\\NODIR\\X.TXT", kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceFile(c.source, c.target), c.error) << c.source << " -> " << c.target;
    // The error must be both returned and left behind for DosError.
    EXPECT_EQ(DosError(), c.error);
  }
  CloseFile(open);
  // A.TMP is the source in most rows, so it has to outlive each refusal; the targets must be
  // untouched too.
  EXPECT_EQ(pc.Read('C', "a.tmp"), "a");
  EXPECT_EQ(pc.Read('C', "ro.txt"), "keep");
  EXPECT_EQ(pc.Read('C', "busy.txt"), "busy");
  EXPECT_EQ(pc.Read('E', "e.txt"), "e");
}

// A new file put into place within one directory: what the host does in
// that directory right after is seen.
TEST(ReplaceFile, TheHostsChangeRightAfterASwitchInOneDirectoryIsSeen) {
  DosDrives pc;
  pc.Write('C', "old.txt", "old");
  // The two targets take the two ways through ReplaceFile: OLD.TXT exists and is replaced, NEW.TXT
  // is created.
  for (const char* target : {"C:\\OLD.TXT", "C:\\NEW.TXT"}) {
    pc.Write('C', "fresh.tmp", "fresh");
    uint8_t attr = 0;
    // Looking the file up first gives the PC a chance to remember the directory, so that a stale
    // listing would show in the lookups after the switch.
    ASSERT_EQ(GetFileAttr("C:\\FRESH.TMP", attr), 0);
    ASSERT_EQ(ReplaceFile("C:\\FRESH.TMP", target), 0) << target;
    pc.Write('C', "late.txt", "made by the host");
    EXPECT_EQ(GetFileAttr("C:\\LATE.TXT", attr), 0) << target;
    // Removed behind the PC's back as well, so that a disappearance must be noticed just like an
    // arrival.
    ASSERT_EQ(unlink(pc.HostPath('C', "late.txt").c_str()), 0);
    EXPECT_EQ(GetFileAttr("C:\\LATE.TXT", attr), kFileNotFound) << target;
    // The source name must be gone after the switch; the next round writes it anew.
    EXPECT_EQ(GetFileAttr("C:\\FRESH.TMP", attr), kFileNotFound) << target;
  }
}

}  // namespace
}  // namespace pc
