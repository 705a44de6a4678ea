// The services that change or remove an entry act only on the host file a
// name stood for when a search listed it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using dos::testing::DosDrives;

// What a listing of C:\ shows: each DOS name with what its file holds.
std::map<std::string, std::string> Listing(const DosDrives& pc) {
  // Several tests drop the result and call this for its effect: walking *.* ties each DOS name to
  // the host file it stands for, and later operations are judged against that. It therefore has to
  // run before the outside change a test makes.
  std::map<std::string, std::string> shown;
  SearchRec rec;
  // A nonzero error ends the walk, whether it means no more entries or a failure, so a failed
  // search shows as an empty or short map.
  for (uint16_t error = FindFirst("C:\\*.*", FileAttr::kAnyFile, rec); error == 0; error = FindNext(rec)) {
    if (FileAttr(rec.attr).Directory()) {
      shown[rec.name] = "<dir>";
      continue;
    }
    uint16_t h = 0;
    std::string text(64, '\0');
    uint32_t done = 0;
    if (OpenFile("C:\\" + rec.name, kOpenRead, h) == 0) {
      ReadFile(h, text.data(), uint32_t(text.size()), done);
      CloseFile(h);
    }
    // done is still 0 when the open failed, which gives an empty text; otherwise it cuts off the
    // unused NUL padding of the 64-byte buffer.
    shown[rec.name] = text.substr(0, done);
  }
  return shown;
}

// The operations that change or remove a file, on the DOS name `name`.
struct Operation {
  const char* what;
  uint16_t (*run)(const std::string& name);
  bool makesMissing = false;  // makes a file where there is none
};

// Mode 0xFF picks CreateFile; any other value is passed on as an open mode. The error returned is
// that of the open or create, so that is where a refusal has to show.
uint16_t Overwrite(const std::string& name, uint8_t mode) {
  uint16_t h = 0;
  uint16_t error = mode == 0xFF ? CreateFile(name, 0, h) : OpenFile(name, mode, h);
  if (error) return error;
  uint32_t done = 0;
  WriteFile(h, "overwritten", 11, done);
  CloseFile(h);
  return kDosOk;
}

// The lambdas capture nothing, which lets them convert to plain function pointers. The rename
// target is fixed, so the tests can look for newname.txt on the host to see whether a refused
// rename went through.
const Operation kFileOperations[] = {
    {"delete", [](const std::string& n) { return DeleteFile(n); }},
    {"rename", [](const std::string& n) { return RenameFile(n, "C:\\NEWNAME.TXT"); }},
    {"attributes", [](const std::string& n) { return SetFileAttr(n, FileAttr::kReadOnly); }},
    {"overwrite by create", [](const std::string& n) { return Overwrite(n, 0xFF); }, true},
    {"open for writing", [](const std::string& n) { return Overwrite(n, kOpenWrite); }},
    {"open for reading and writing", [](const std::string& n) { return Overwrite(n, kOpenReadWrite); }},
};

// What another program does to the listed file behind the PC's back.
struct Change {
  const char* what;
  void (*make)(const DosDrives& pc, const std::string& host);
  // One pairing departs from this: a create after the file was removed succeeds, because it makes
  // a new file.
  uint16_t error;  // what every operation then gives
};

const Change kChanges[] = {
    {"nothing", [](const DosDrives&, const std::string&) {}, kDosOk},
    {"written in place", [](const DosDrives& pc, const std::string& h) { pc.Write('C', h, "changed in place"); },
     kDosOk},
    {"removed", [](const DosDrives& pc, const std::string& h) { fs::remove(pc.HostPath('C', h)); }, kFileNotFound},
    {"removed and made again",
     [](const DosDrives& pc, const std::string& h) {
       // The remove has to come first. Writing straight to the existing name would be the "written
       // in place" case, which is expected to be accepted.
       fs::remove(pc.HostPath('C', h));
       pc.Write('C', h, "another file");
     },
     kEntryChanged},
    {"replaced by a rename over it",
     [](const DosDrives& pc, const std::string& h) {
       // The new file is written under a second name and then moved over the listed one, so the
       // name is never missing, yet ends up on a different file.
       pc.Write('C', "incoming.new", "another file");
       fs::rename(pc.HostPath('C', "incoming.new"), pc.HostPath('C', h));
     },
     kEntryChanged},
};

// README.TXT beside readme.txt: one of them shows as README.TXT, the other
// under a name of its own. Gives the host name of the one listed as
// README.TXT and of the other.
void TwoFilesOfOneName(const DosDrives& pc, std::string& listedHost, std::string& otherHost) {
  // Both host names upper-case to README.TXT, so the host directory must tell case apart. Which
  // file gets the plain name is not assumed but read from the text shown: "lower" under README.TXT
  // means readme.txt is the listed one. Fatal gtest assertions need a void function, hence the
  // reference parameters.
  pc.Write('C', "README.TXT", "upper");
  pc.Write('C', "readme.txt", "lower");
  auto shown = Listing(pc);
  ASSERT_TRUE(shown.count("README.TXT"));
  listedHost = shown["README.TXT"] == "upper" ? "README.TXT" : "readme.txt";
  otherHost = listedHost == "README.TXT" ? "readme.txt" : "README.TXT";
}

// Runs six operations against five changes, 30 cases, each on its own DosDrives so that no listing
// or leftover file carries over. The order inside a case matters: write, list, change from
// outside, then operate.
TEST(ListedEntry, AFileIsChangedOnlyWhileTheNameStandsForTheFileItWasListedFor) {
  for (const Operation& op : kFileOperations) {
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(op.what) + " after the file was " + change.what);
      DosDrives pc;
      pc.Write('C', "letter.txt", "the user's letter");
      pc.Write('C', "other.txt", "keep");
      Listing(pc);
      change.make(pc, "letter.txt");
      // Read after the outside change, not before it: a refused operation must preserve what the
      // other program left, not the text that was listed.
      std::string before = pc.Exists('C', "letter.txt") ? pc.Read('C', "letter.txt") : "";
      // For the "removed" change, delete expects kFileNotFound, while "overwrite by create" has
      // makesMissing set and expects kDosOk.
      uint16_t expected = change.error == kFileNotFound && op.makesMissing ? kDosOk : change.error;
      EXPECT_EQ(op.run("C:\\LETTER.TXT"), expected);
      if (expected != kDosOk) {
        // Refused: whatever has the name now is as the other program left it.
        if (expected == kEntryChanged) {
          EXPECT_EQ(pc.Read('C', "letter.txt"), before);
        }
        EXPECT_FALSE(pc.Exists('C', "newname.txt"));
        struct stat st {};
        // After "removed" there is no file, stat fails and the check is skipped. Where a file
        // exists, its owner write bit shows that a refused read-only request did not reach it.
        if (stat(pc.HostPath('C', "letter.txt").c_str(), &st) == 0) {
          EXPECT_TRUE(st.st_mode & S_IWUSR);
        }
      }
      EXPECT_EQ(pc.Read('C', "other.txt"), "keep");
    }
  }
}

TEST(ListedEntry, ANameThatPassedToAnotherFileLeavesThatFileAlone) {
  for (const Operation& op : kFileOperations) {
    SCOPED_TRACE(op.what);
    DosDrives pc;
    std::string listedHost, otherHost;
    TwoFilesOfOneName(pc, listedHost, otherHost);
    const std::string otherText = pc.Read('C', otherHost);
    // Another program removes the file listed as README.TXT: the name now
    // belongs to the other file.
    fs::remove(pc.HostPath('C', listedHost));
    SearchRec rec;
    ASSERT_EQ(FindFirst("C:\\README.TXT", FileAttr::kAnyFile, rec), 0);
    EXPECT_EQ(rec.size, otherText.size()) << "the other file does not have the name: nothing to show";

    // The create row is refused here as well, though it succeeds when letter.txt is simply gone:
    // README.TXT is still taken, by a file that was not listed under it. The search for the single
    // name just above does not count as a listing.
    EXPECT_EQ(op.run("C:\\README.TXT"), kFileNotFound);
    EXPECT_EQ(pc.Read('C', otherHost), otherText);
    struct stat st {};
    EXPECT_EQ(stat(pc.HostPath('C', otherHost).c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_FALSE(pc.Exists('C', "newname.txt"));

    // Listed again, the name stands for the other file, and acts on it.
    Listing(pc);
    EXPECT_EQ(op.run("C:\\README.TXT"), kDosOk);
  }
}

TEST(ListedEntry, ADirectoryIsRemovedOrRenamedOnlyWhenItIsTheOneListed) {
  struct Case {
    const char* what;
    void (*make)(const DosDrives& pc);
    // Two codes are needed because a directory that is gone gives kPathNotFound from RemoveDir but
    // kFileNotFound from RenameFile.
    uint16_t removeError, renameError;
  };
  const Case cases[] = {
      {"nothing", [](const DosDrives&) {}, kDosOk, kDosOk},
      {"removed", [](const DosDrives& pc) { fs::remove(pc.HostPath('C', "old")); }, kPathNotFound, kFileNotFound},
      {"removed and made again",
       [](const DosDrives& pc) {
         fs::remove(pc.HostPath('C', "old"));
         pc.MakeDir('C', "old");
       },
       kEntryChanged, kEntryChanged},
      {"a file in its place",
       [](const DosDrives& pc) {
         fs::remove(pc.HostPath('C', "old"));
         pc.Write('C', "old", "a file");
       },
       kEntryChanged, kEntryChanged},
  };
  for (const Case& c : cases) {
    for (bool remove : {true, false}) {
      SCOPED_TRACE(std::string(remove ? "remove" : "rename") + " after the directory was " + c.what);
      DosDrives pc;
      pc.MakeDir('C', "old");
      Listing(pc);
      c.make(pc);
      uint16_t error = remove ? RemoveDir("C:\\OLD") : RenameFile("C:\\OLD", "C:\\NEW");
      EXPECT_EQ(error, remove ? c.removeError : c.renameError);
      if (error) {
        EXPECT_FALSE(pc.Exists('C', "new"));
      }
    }
  }
}

TEST(ListedEntry, ALookUpOfOneNameDoesNotMakeTheChangedFileTheListedOne) {
  DosDrives pc;
  pc.Write('C', "letter.txt", "listed");
  Listing(pc);
  fs::remove(pc.HostPath('C', "letter.txt"));
  pc.Write('C', "letter.txt", "another");
  // The information line looks the name up; the user still chose from the
  // listing.
  SearchRec rec;
  // This search and the attribute query both succeed on the new file. Unlike the *.* walk in
  // Listing, they must leave the name tied to the old file, or the delete below would go through.
  ASSERT_EQ(FindFirst("C:\\LETTER.TXT", FileAttr::kAnyFile, rec), 0);
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("C:\\LETTER.TXT", attr), 0);
  EXPECT_EQ(DeleteFile("C:\\LETTER.TXT"), kEntryChanged);
  EXPECT_EQ(pc.Read('C', "letter.txt"), "another");
  // Reading is no change: the file is there to be read.
  uint16_t h = 0;
  ASSERT_EQ(OpenFile("C:\\LETTER.TXT", kOpenRead, h), 0);
  CloseFile(h);
}

TEST(ListedEntry, WhatThePcItselfMadeUnderAListedNameIsItsOwn) {
  DosDrives pc;
  pc.Write('C', "a.txt", "a");
  pc.Write('C', "b.txt", "b");
  Listing(pc);
  struct Step {
    const char* what;
    uint16_t (*run)();
  };
  // The steps share one DosDrives and depend on their order: renaming B.TXT away frees the name
  // that A.TXT then takes, and the last step deletes the original b.txt under its new name C.TXT.
  // There is no new listing between them, so each change made through the services must itself
  // bring the record of the name up to date.
  const Step steps[] = {
      {"delete A.TXT", [] { return DeleteFile("C:\\A.TXT"); }},
      {"make A.TXT again",
       [] {
         uint16_t h = 0;
         uint16_t e = CreateNewFile("C:\\A.TXT", 0, h);
         CloseFile(h);
         return e;
       }},
      {"set its attributes", [] { return SetFileAttr("C:\\A.TXT", FileAttr::kArchive); }},
      {"rename B.TXT to C.TXT", [] { return RenameFile("C:\\B.TXT", "C:\\C.TXT"); }},
      {"rename A.TXT to B.TXT", [] { return RenameFile("C:\\A.TXT", "C:\\B.TXT"); }},
      {"overwrite B.TXT",
       [] {
         uint16_t h = 0;
         uint16_t e = CreateFile("C:\\B.TXT", 0, h);
         CloseFile(h);
         return e;
       }},
      {"make directory D", [] { return MakeDir("C:\\D"); }},
      {"remove it", [] { return RemoveDir("C:\\D"); }},
      {"delete C.TXT", [] { return DeleteFile("C:\\C.TXT"); }},
  };
  for (const Step& s : steps) EXPECT_EQ(s.run(), kDosOk) << s.what;
}

TEST(ListedEntry, ADirectoryThePcRenamedOrRemovedTakesItsListingWithIt) {
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "removed" : "renamed");
    DosDrives pc;
    pc.Write('C', "work/sub/a.txt", "listed");
    SearchRec rec;
    // The loop body is empty because only the walk counts. Both levels are listed, so that SUB and
    // A.TXT each have a record that could go stale.
    for (const char* dir : {"C:\\WORK\\SUB\\*.*", "C:\\WORK\\*.*"})
      for (uint16_t e = FindFirst(dir, FileAttr::kAnyFile, rec); e == 0; e = FindNext(rec)) {
      }
    if (remove) {
      // The file goes first, since RemoveDir refuses a directory that still holds something, as
      // the last check of this test shows.
      ASSERT_EQ(DeleteFile("C:\\WORK\\SUB\\A.TXT"), 0);
      ASSERT_EQ(RemoveDir("C:\\WORK\\SUB"), 0);
    } else {
      ASSERT_EQ(RenameFile("C:\\WORK", "C:\\OLDWORK"), 0);
    }
    // Another program makes a new directory of that name, and a file in it.
    pc.Write('C', "work/sub/a.txt", "new");
    // Had the old record of A.TXT outlived its directory, the new file would be compared with the
    // old one and give kEntryChanged.
    EXPECT_EQ(SetFileAttr("C:\\WORK\\SUB\\A.TXT", FileAttr::kReadOnly), 0);
    // The code matters here: kAccessDenied means the directory was refused for its contents,
    // whereas a stale record of SUB would give kEntryChanged.
    EXPECT_EQ(RemoveDir("C:\\WORK\\SUB"), kAccessDenied) << "not empty";
  }
}

TEST(ListedEntry, ALinkIsJudgedByWhatASearchShowsOfIt) {
  struct Case {
    const char* what;
    void (*make)(const DosDrives& pc);
    uint16_t error;
  };
  const Case cases[] = {
      {"unchanged", [](const DosDrives&) {}, kDosOk},
      {"pointed at another file of the drive",
       [](const DosDrives& pc) {
         fs::remove(pc.HostPath('C', "link.txt"));
         // A relative link target is resolved from the link's own directory, so this leads to
         // second.txt on the same drive.
         fs::create_symlink("second.txt", pc.HostPath('C', "link.txt"));
       },
       kEntryChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosDrives pc;
    pc.Write('C', "first.txt", "first");
    pc.Write('C', "second.txt", "second");
    fs::create_symlink("first.txt", pc.HostPath('C', "link.txt"));
    Listing(pc);
    c.make(pc);
    EXPECT_EQ(SetFileAttr("C:\\LINK.TXT", FileAttr::kReadOnly), c.error);
    EXPECT_EQ(pc.Read('C', "second.txt"), "second");
    struct stat st {};
    ASSERT_EQ(stat(pc.HostPath('C', "second.txt").c_str(), &st), 0);
    // An attribute change that followed the new link would clear the write bit of second.txt, a
    // file the user never chose.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
  }
}

}  // namespace
}  // namespace pc
