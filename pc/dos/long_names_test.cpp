// The long-name services on directories, files and names, each on its main
// path and on what it refuses.
#include "pc/dos/long_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pc/dos/dirs.h"
#include "pc/dos/dostime.h"
#include "pc/dos/long_fixture_test.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::HostNames;
using dos::testing::ShortNames;

// The directories built here by the long services serve each later step: the table of refusals
// runs against them, the 8.3 services then work inside them, and the last calls take them down
// again. The order matters, since a step that changed too much would leave the next one without
// its folder or its file.
TEST(LongDirs, MakeRemoveAndChangeDirectoriesUnderHostNames) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D', .readOnly = true}});
  pc.Write('C', "file.txt", "f");
  ASSERT_EQ(LongMakeDir("C:\\My Documents"), 0);
  // "My Documents" alone matches these letters, so the new directory may be made in it. With two
  // folders differing in case the same call would be error 5.
  ASSERT_EQ(LongMakeDir("C:\\my documents\\Letters 2024"), 0);  // its parent by its letters
  EXPECT_TRUE(pc.Exists('C', "My Documents/Letters 2024"));
  // clang-format off
  // path                          made   removed
  const struct { const char* path; uint16_t made; uint16_t removed; } kCases[] = {
    {"C:\\My Documents",           kAccessDenied, kAccessDenied},        // exists; not empty
    {"C:\\Missing\\New",           kPathNotFound, kPathNotFound},
    {"C:\\file.txt",               kAccessDenied, kAccessDenied},        // a file
    {"C:\\NUL",                    kAccessDenied, kPathNotFound},        // a device
    {"D:\\New",                    kWriteProtected, kWriteProtected},
    {"Q:\\New",                    kInvalidDrive, kInvalidDrive},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Both calls run on each row, and no row may change the drive. The first row leans on "Letters
    // 2024": it keeps "My Documents" from being empty, so the removal is refused and the folder is
    // there for the steps below.
    EXPECT_EQ(LongMakeDir(c.path), c.made) << c.path;
    EXPECT_EQ(LongRemoveDir(c.path), c.removed) << c.path;
  }
  ASSERT_EQ(LongChangeDir("C:\\My Documents\\Letters 2024"), 0);
  std::string here;
  // Drive 0 is the default drive and 3 is C: by number. Both mean C: in this test.
  ASSERT_EQ(LongGetCurrentDir(0, here), 0);
  EXPECT_EQ(here, "C:\\My Documents\\Letters 2024");
  // The 8.3 services see the same directory in 8.3 names, and work from it.
  ASSERT_EQ(GetCurrentDir(3, here), 0);
  // An 8.3 name is known only from a listing of the folder that holds it, so the expected path is
  // built in two steps: the root's listing gives the first part, and a listing under that part
  // gives the second.
  EXPECT_EQ(here, "C:\\" + ShortNames("C:\\")["My Documents"] + "\\" +
                      ShortNames("C:\\" + ShortNames("C:\\")["My Documents"] + "\\")["Letters 2024"]);
  uint16_t h = 0;
  // The name has neither drive nor folder, so where the file lands shows that the 8.3 services
  // start from the directory the long service set.
  ASSERT_EQ(CreateFile("NOTE.TXT", 0, h), 0);
  // An open file is refused deletion, so the handle has to go before the long delete further down.
  CloseFile(h);
  EXPECT_TRUE(pc.Exists('C', "My Documents/Letters 2024/note.txt"));
  // The directory holds note.txt as well, yet the answer is 16 and not the 5 of a directory that
  // isn't empty: being current is what counts first.
  EXPECT_EQ(LongRemoveDir("C:\\My Documents\\Letters 2024"), kCurrentDirectory);
  // One step up frees "Letters 2024" for removal and makes "My Documents" the start of the
  // relative names below.
  ASSERT_EQ(LongChangeDir(".."), 0);
  ASSERT_EQ(LongGetCurrentDir(3, here), 0);
  EXPECT_EQ(here, "C:\\My Documents");
  // A file in the place of a directory is error 3, like a missing one. LongChangeDir stores the
  // new directory only after its last check, so these two refusals leave "My Documents" current.
  EXPECT_EQ(LongChangeDir("C:\\file.txt"), kPathNotFound);
  EXPECT_EQ(LongChangeDir("C:\\Missing"), kPathNotFound);
  EXPECT_EQ(DeleteFile("C:\\My Documents\\Letters 2024\\note.txt"), kPathNotFound);  // 8.3 services cut
  EXPECT_EQ(LongDeleteFile("Letters 2024\\note.txt"), 0);
  // Now neither of the earlier refusals holds: the directory is empty and no longer current.
  EXPECT_EQ(LongRemoveDir("Letters 2024"), 0);
  EXPECT_FALSE(pc.Exists('C', "My Documents/Letters 2024"));
}

// Where the 8.3 names of a current directory would not fit the 64
// characters DOS keeps of it, the long change of directory refuses it.
TEST(LongDirs, ACurrentDirectoryMustFitDosInItsShortNames) {
  DosDrives pc;
  std::string path = "C:";
  std::string before;
  for (int depth = 1; depth <= 8; ++depth) {
    // Each shows an 8.3 name of eight characters: with its backslash, seven
    // of them make 63 characters, eight 72.
    path += "\\Folder number " + std::to_string(depth);
    // The eighth directory is made too: the 64 characters limit what may be current, not what may
    // exist.
    ASSERT_EQ(LongMakeDir(path), 0);
    if (depth < 8) {
      // The 8.3 names are measured, not the host names. At depth 7 the host path has 2 + 7 * 16 =
      // 114 characters and is still accepted.
      EXPECT_EQ(LongChangeDir(path), kDosOk) << path;
      ASSERT_EQ(LongGetCurrentDir(3, before), 0);
      EXPECT_EQ(before, path);
    } else {
      EXPECT_EQ(LongChangeDir(path), kPathNotFound) << path;
    }
  }
  std::string after;
  ASSERT_EQ(LongGetCurrentDir(3, after), 0);
  // `before` was last filled at depth 7, so equality shows that the refused change left the drive
  // where it was.
  EXPECT_EQ(after, before);
}

TEST(LongFileNames, DeleteAttributesAndTimesFollowDosRules) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D', .readOnly = true}});
  pc.Write('C', "Read Only.txt", "ro");
  pc.Write('C', "Open File.txt", "open");
  pc.Write('C', "Plain File.txt", "plain");
  pc.MakeDir('C', "A Folder");
  pc.Write('D', "On D.txt", "d");
  ASSERT_EQ(LongSetFileAttr("C:\\Read Only.txt", FileAttr::kReadOnly | FileAttr::kArchive), 0);
  uint8_t attr = 0;
  ASSERT_EQ(LongGetFileAttr("C:\\read only.TXT", attr), 0);
  EXPECT_EQ(attr, FileAttr::kReadOnly | FileAttr::kArchive);
  ASSERT_EQ(LongGetFileAttr("C:\\A Folder", attr), 0);
  EXPECT_EQ(attr, FileAttr::kDirectory);
  uint16_t open = 0, taken = 0;
  // This handle stays open through the whole table. It is what makes the row of "Open File.txt"
  // refuse the deletion while still letting the time be set.
  ASSERT_EQ(LongOpenFile("C:\\Open File.txt", kOpenRead, 0, kActionOpen, open, taken), 0);

  // DOS counts seconds in steps of two, so an even 6 comes back unchanged; an odd second could
  // not.
  const uint32_t stamp = PackDosTime({2001, 2, 3, 4, 5, 6});
  ASSERT_EQ(LongSetWriteTime("C:\\Plain File.txt", stamp), 0);
  uint32_t got = 0;
  ASSERT_EQ(LongGetWriteTime("C:\\PLAIN FILE.TXT", got), 0);
  EXPECT_EQ(got, stamp);
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\" + ShortNames("C:\\")["Plain File.txt"], FileAttr::kAnyFile, rec), 0);
  EXPECT_EQ(rec.time, stamp);  // the 8.3 search shows the same

  // clang-format off
  // name                     deleted          time set
  const struct { const char* name; uint16_t deleted; uint16_t timeSet; } kCases[] = {
    {"C:\\Read Only.txt",     kAccessDenied,   kAccessDenied},
    {"C:\\Open File.txt",     kAccessDenied,   kDosOk},
    {"C:\\A Folder",          kAccessDenied,   kDosOk},
    {"C:\\NUL",               kAccessDenied,   kAccessDenied},
    {"C:\\Missing.txt",       kFileNotFound,   kFileNotFound},
    {"C:\\No Dir\\x.txt",     kPathNotFound,   kPathNotFound},
    {"D:\\On D.txt",          kWriteProtected, kWriteProtected},
    {"C:\\",                  kPathNotFound,   kPathNotFound},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Every deletion in the table is refused, so the time is then set on an entry that is still as
    // the row describes it.
    EXPECT_EQ(LongDeleteFile(c.name), c.deleted) << c.name;
    // The stored error is read before the next service call, which may store its own.
    EXPECT_EQ(DosError(), c.deleted) << c.name;
    // The root has no entry and gives 3, and a device is refused before anything is looked up. A
    // drive that is read-only answers 19 ahead of any check of the file itself.
    EXPECT_EQ(LongSetWriteTime(c.name, stamp), c.timeSet) << c.name;
  }
  // A stamp of zero has month 0 and day 0, which is no date. It is refused before the name is even
  // parsed.
  EXPECT_EQ(LongSetWriteTime("C:\\Plain File.txt", 0x00000000), kInvalidData);
  CloseFile(open);
  // The same file that refused deletion in the table goes once its handle is closed, here found by
  // its letters.
  EXPECT_EQ(LongDeleteFile("C:\\open file.txt"), 0);
  std::set<std::string> left{"A Folder", "Plain File.txt", "Read Only.txt"};
  EXPECT_EQ(HostNames(pc.Host('C')), left);
}

TEST(LongFileNames, LinksStayInsideTheirDrive) {
  DosDrives pc;
  pc.Write('C', "Real Folder/inside.txt", "inside");
  const std::string outsideDir = pc.Outside("Outside Folder/");
  const std::string outsideFile = pc.Outside("secret.txt", "secret");
  ASSERT_EQ(symlink(pc.HostPath('C', "Real Folder").c_str(), pc.HostPath('C', "Link In").c_str()), 0);
  ASSERT_EQ(symlink(outsideDir.c_str(), pc.HostPath('C', "Link Out").c_str()), 0);
  ASSERT_EQ(symlink(outsideFile.c_str(), pc.HostPath('C', "File Out").c_str()), 0);
  // A link is followed as long as its target lies within the drive's own folder.
  EXPECT_EQ(dos::testing::ReadLong("C:\\Link In\\inside.txt"), "inside");
  EXPECT_EQ(LongChangeDir("C:\\link in"), 0);
  // A directory link that leads out of the drive counts as no directory at all, so both entering
  // it and making something below it are error 3.
  EXPECT_EQ(LongChangeDir("C:\\Link Out"), kPathNotFound);
  EXPECT_EQ(LongMakeDir("C:\\Link Out\\New"), kPathNotFound);
  uint16_t h = 0, taken = 0;
  EXPECT_EQ(LongOpenFile("C:\\File Out", kOpenRead, 0, kActionOpen, h, taken), kAccessDenied);
  // Creating and truncating must neither write through the link nor put a new file in its place.
  EXPECT_EQ(LongOpenFile("C:\\File Out", kOpenReadWrite, 0, kActionCreate | kActionTruncate, h, taken), kAccessDenied);
  uint8_t attr = 0;
  ASSERT_EQ(LongGetFileAttr("C:\\Link Out", attr), 0);
  EXPECT_EQ(attr, FileAttr::kSystem);            // an entry of its own, as the 8.3 view lists it
  EXPECT_EQ(LongDeleteFile("C:\\File Out"), 0);  // the link goes, never what it names
  struct stat st {};
  // The target is asked for by its own path, so the answer doesn't depend on the link just
  // deleted.
  EXPECT_EQ(stat(outsideFile.c_str(), &st), 0);
}

TEST(LongNameForms, GiveTheFullTheShortAndTheLongFormOfAName) {
  DosDrives pc;
  pc.Write('C', "My Documents/Letter to Bob.txt", "letter");
  pc.MakeDir('C', "My Documents/sub");
  const std::string docs = ShortNames("C:\\")["My Documents"];
  const std::string letter = ShortNames("C:\\" + docs + "\\")["Letter to Bob.txt"];
  // The rows that begin with ".." start from here: from C:\My Documents\sub, "..\New File.txt"
  // becomes C:\My Documents\New File.txt. The full form is worked out from the text alone, so
  // neither that file nor the "x" of "c:/x/../New" has to exist, and letters keep the case given.
  ASSERT_EQ(LongChangeDir("C:\\My Documents\\sub"), 0);
  // clang-format off
  // given                                  form             gives
  const struct { std::string given; NameForm form; std::string out; uint16_t error; } kCases[] = {
    {"..\\letter to bob.txt",               NameForm::Full,  "C:\\My Documents\\letter to bob.txt", 0},
    {"..\\New File.txt",                    NameForm::Full,  "C:\\My Documents\\New File.txt", 0},
    {"c:/x/../New",                         NameForm::Full,  "C:\\New", 0},
    {"C:\\My Documents\\Letter to Bob.txt", NameForm::Short, "C:\\" + docs + "\\" + letter, 0},
    {"C:\\" + docs + "\\" + letter,         NameForm::Long,  "C:\\My Documents\\Letter to Bob.txt", 0},
    {"C:\\MY DOCUMENTS\\" + letter,         NameForm::Long,  "C:\\My Documents\\Letter to Bob.txt", 0},
    {"C:\\My Documents\\",                  NameForm::Long,  "C:\\My Documents", 0},
    {"C:\\",                                NameForm::Short, "C:\\", 0},
    {"C:\\My Documents\\None.txt",          NameForm::Long,  "", kFileNotFound},
    {"C:\\None\\x.txt",                     NameForm::Short, "", kPathNotFound},
    {"C:\\..",                              NameForm::Full,  "", kPathNotFound},
    {"Q:\\x",                               NameForm::Full,  "", kInvalidDrive},
  };
  // clang-format on
  for (const auto& c : kCases) {
    std::string out = "untouched";
    EXPECT_EQ(LongNameForm(c.given, c.form, out), c.error) << c.given;
    // On an error the caller's string must stay as it was, which the marker set afresh for each
    // row makes visible.
    EXPECT_EQ(out, c.error ? "untouched" : c.out) << c.given;
  }
}

TEST(LongVolume, SaysTheDriveKeepsCaseAndLongNames) {
  DosDrives pc;
  VolumeInfo info;
  ASSERT_EQ(GetVolumeInfo("C:\\", info), 0);
  // Equality, not a test of single bits: the case-sensitive and Unicode flags must be clear as
  // well.
  EXPECT_EQ(info.flags, VolumeInfo::kCasePreserved | VolumeInfo::kLongNames);
  EXPECT_EQ(info.maxName, 255);
  EXPECT_EQ(info.maxPath, 260);
  EXPECT_FALSE(info.fileSystem.empty());
  EXPECT_EQ(info.fileSystem.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << info.fileSystem;
  // The root is also taken without its backslash and with a small drive letter, but a path below
  // it is not a root.
  EXPECT_EQ(GetVolumeInfo("c:", info), 0);
  EXPECT_EQ(GetVolumeInfo("C:\\DOS", info), kPathNotFound);
  EXPECT_EQ(GetVolumeInfo("Q:\\", info), kInvalidDrive);
}

TEST(HostNameOf, TellsWhichHostFileANameStandsFor) {
  DosDrives pc;
  pc.Write('C', "Notes From Meeting.txt", "notes");
  pc.Write('C', "Docs/CamelCase.md", "camel");
  const std::string notes = ShortNames("C:\\")["Notes From Meeting.txt"];
  std::string host;
  // The first element is already a std::string, so the others are made one too: a braced list in a
  // range-for needs a single type.
  for (std::string name :
       {"C:\\" + notes, std::string("C:\\Notes From Meeting.txt"), std::string("c:/notes from meeting.TXT")}) {
    ASSERT_EQ(HostNameOf(name, host), 0) << name;
    EXPECT_EQ(host, pc.HostPath('C', "Notes From Meeting.txt")) << name;
  }
  // Each part is taken in its own way: DOCS is the 8.3 name of "Docs", while "camelcase" with its
  // nine letters can't be an 8.3 name and is matched as a host name by its letters.
  ASSERT_EQ(HostNameOf("C:\\DOCS\\camelcase.md", host), 0);
  EXPECT_EQ(host, pc.HostPath('C', "Docs/CamelCase.md"));
  ASSERT_EQ(HostNameOf("C:\\", host), 0);
  // The root has no entry of its own; it stands for the drive's host folder.
  EXPECT_EQ(host, pc.Host('C'));
  EXPECT_EQ(HostNameOf("C:\\None.txt", host), kFileNotFound);
  EXPECT_EQ(HostNameOf("C:\\None\\x", host), kPathNotFound);
}

}  // namespace
}  // namespace pc
