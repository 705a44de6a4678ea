// The long services change or remove an entry only while the name stands
// for the host file a search listed it for, whichever name a program took
// from which search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pc/dos/dostime.h"
#include "pc/dos/long_exact.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_fixture_test.h"
#include "pc/machine/host_calls.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using dos::testing::DosDrives;
using dos::testing::ReadLong;

// What the long search lists of C:\, by host name: the 8.3 name with it.
std::map<std::string, std::string> LongListing() {
  std::map<std::string, std::string> shown;
  LongSearchRec rec;
  for (uint16_t e = LongFindFirst("C:\\*", FileAttr::kAnyFile, 0, rec); e == 0; e = LongFindNext(rec))
    shown[rec.longName] = rec.shortName;
  DosError();
  return shown;
}

uint16_t WriteThrough(const std::string& name, uint16_t action) {
  uint16_t h = 0, taken = 0;
  if (uint16_t error = LongOpenFile(name, kOpenReadWrite, 0, action, h, taken)) return error;
  uint32_t done = 0;
  WriteFile(h, "overwritten", 11, done);
  CloseFile(h);
  return kDosOk;
}

// The operations that change or remove a file, on a full name.
const struct Operation {
  const char* what;
  uint16_t (*run)(const std::string& name);
} kOperations[] = {
    {"delete", [](const std::string& n) { return LongDeleteFile(n); }},
    {"8.3 delete", [](const std::string& n) { return DeleteFile(n); }},
    {"rename", [](const std::string& n) { return LongRenameFile(n, "C:\\Renamed File.txt"); }},
    {"attributes", [](const std::string& n) { return LongSetFileAttr(n, FileAttr::kReadOnly); }},
    {"write time",
     [](const std::string& n) {
       return LongSetWriteTime(n, PackDosTime({2000, 1, 1}));
     }},
    {"open for writing", [](const std::string& n) { return WriteThrough(n, kActionOpen); }},
    {"open for a copy",
     [](const std::string& n) {
       uint16_t h = 0;
       ListedFile opened;
       const uint16_t error = OpenListedFile(n, true, h, opened);
       if (error == kDosOk) CloseFile(h);
       return error;
     }},
};

// What another program does behind the PC's back.
const struct Change {
  const char* what;
  void (*make)(const DosDrives& pc, const std::string& host);
  uint16_t error;  // what every operation then gives
} kChanges[] = {
    {"nothing", [](const DosDrives&, const std::string&) {}, kDosOk},
    {"written in place", [](const DosDrives& pc, const std::string& h) { pc.Write('C', h, "changed"); }, kDosOk},
    {"removed", [](const DosDrives& pc, const std::string& h) { fs::remove(pc.HostPath('C', h)); }, kFileNotFound},
    {"removed and made again",
     [](const DosDrives& pc, const std::string& h) {
       fs::remove(pc.HostPath('C', h));
       pc.Write('C', h, "another file");
     },
     kEntryChanged},
    {"replaced by a rename over it",
     [](const DosDrives& pc, const std::string& h) {
       pc.Write('C', "incoming.new", "another file");
       fs::rename(pc.HostPath('C', "incoming.new"), pc.HostPath('C', h));
     },
     kEntryChanged},
};

TEST(LongListed, AFileIsChangedOnlyWhileItsNameStandsForTheListedFile) {
  for (const Operation& op : kOperations) {
    for (const Change& change : kChanges) {
      for (bool byShortName : {false, true}) {
        if (std::string(op.what) == "8.3 delete" && !byShortName) continue;
        SCOPED_TRACE(std::string(op.what) + (byShortName ? " by the 8.3 name" : " by the host name") +
                     " after the file was " + change.what);
        DosDrives pc;
        pc.Write('C', "Letter to Bob.txt", "the user's letter");
        pc.Write('C', "Other.txt", "keep");
        auto listed = LongListing();
        change.make(pc, "Letter to Bob.txt");
        std::string before = pc.Exists('C', "Letter to Bob.txt") ? pc.Read('C', "Letter to Bob.txt") : "";
        const std::string name = byShortName ? listed["Letter to Bob.txt"] : std::string("Letter to Bob.txt");
        EXPECT_EQ(op.run("C:\\" + name), change.error);
        if (change.error) {
          EXPECT_EQ(pc.Exists('C', "Letter to Bob.txt") ? pc.Read('C', "Letter to Bob.txt") : "", before);
          EXPECT_FALSE(pc.Exists('C', "Renamed File.txt"));
        }
        EXPECT_EQ(pc.Read('C', "Other.txt"), "keep");
      }
    }
  }
}

// A FIFO another program puts under a listed name between its look-up and
// its open: the open of a copy's source neither waits for a writer nor
// reads it, checked against the listing or not.
TEST(LongListed, AFifoPutUnderTheNameOfACopysSourceIsRefusedWithoutWaiting) {
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked against the listing" : "not checked");
    DosDrives pc;
    pc.Write('C', "Letter to Bob.txt", "the user's letter");
    LongListing();
    const std::string host = pc.HostPath('C', "Letter to Bob.txt");
    hostcall::Reset();
    hostcall::RunAt(hostcall::Kind::Open, 1, [&] {
      fs::remove(host);
      ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
    });
    uint16_t h = 0;
    ListedFile opened;
    EXPECT_EQ(OpenListedFile("C:\\Letter to Bob.txt", checked, h, opened), checked ? kEntryChanged : kAccessDenied);
    hostcall::Reset();
    EXPECT_EQ(hostcall::Calls(hostcall::Kind::Read), 0u);
    EXPECT_TRUE(fs::is_fifo(host));
  }
}

// README.TXT beside readme.txt share one 8.3 name, which README.TXT keeps;
// once another program renames README.TXT away, readme.txt shows it. The
// names a listing gave stand for the files they were listed for, before
// and after.
TEST(LongListed, TwoHostNamesOfOneShortNameBeforeAndAfterAHostSideRename) {
  DosDrives pc;
  pc.Write('C', "README.TXT", "upper");
  pc.Write('C', "readme.txt", "lower");
  auto listed = LongListing();
  ASSERT_EQ(listed["README.TXT"], "README.TXT");
  const std::string lowerShort = listed["readme.txt"];
  ASSERT_NE(lowerShort, "README.TXT");
  // Before: each name is its own file.
  EXPECT_EQ(ReadLong("C:\\README.TXT"), "upper");
  EXPECT_EQ(ReadLong("C:\\readme.txt"), "lower");
  EXPECT_EQ(ReadLong("C:\\" + lowerShort), "lower");
  EXPECT_EQ(LongSetFileAttr("C:\\readme.TXT", FileAttr::kArchive), kAccessDenied);  // which one?

  fs::rename(pc.HostPath('C', "README.TXT"), pc.HostPath('C', "Renamed Elsewhere.txt"));
  // After: README.TXT would now find readme.txt; nothing listed under it
  // may touch that file.
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.what);
    EXPECT_EQ(op.run("C:\\README.TXT"), kFileNotFound);
    EXPECT_EQ(pc.Read('C', "readme.txt"), "lower");
  }
  // readme.txt's own 8.3 name is gone with the clash; its host name still
  // stands for it.
  EXPECT_EQ(LongDeleteFile("C:\\" + lowerShort), kFileNotFound);
  EXPECT_EQ(WriteThrough("C:\\readme.txt", kActionOpen), 0);
  EXPECT_EQ(pc.Read('C', "readme.txt"), "overwritten");
  EXPECT_EQ(pc.Read('C', "Renamed Elsewhere.txt"), "upper");
}

// What the PC itself removes, renames or makes is no longer held against
// the names: a name made anew is acted on.
TEST(LongListed, ThePcsOwnChangesAreForgotten) {
  DosDrives pc;
  pc.Write('C', "Draft Notes.txt", "first");
  pc.Write('C', "Short.txt", "short");
  auto longListed = LongListing();
  dos::testing::ShortNames("C:\\");  // an 8.3 listing too
  const std::string shortName = longListed["Draft Notes.txt"];
  ASSERT_EQ(LongDeleteFile("C:\\Draft Notes.txt"), 0);
  ASSERT_EQ(dos::testing::WriteLong("C:\\Draft Notes.txt", "second"), 0);
  EXPECT_EQ(LongSetFileAttr("C:\\Draft Notes.txt", FileAttr::kArchive), 0);
  EXPECT_EQ(SetFileAttr("C:\\" + shortName, FileAttr::kArchive), 0);
  ASSERT_EQ(LongRenameFile("C:\\Short.txt", "C:\\Moved.txt"), 0);
  ASSERT_EQ(dos::testing::WriteLong("C:\\Short.txt", "again"), 0);
  EXPECT_EQ(DeleteFile("C:\\SHORT.TXT"), 0);
  EXPECT_EQ(LongDeleteFile("C:\\" + shortName), 0);
}

}  // namespace
}  // namespace pc
