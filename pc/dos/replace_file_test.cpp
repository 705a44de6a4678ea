/*
 * Drives the file replacement calls over real host folders, then checks both the DOS result and
 * what the host itself now holds. The fixture writes and reads by host name, while the calls under
 * test mostly take 8.3 names, so a wrong spelling or a leftover file shows up. Faults come from
 * the hostcall counters: a test arms an error, a callback or a kill at the nth host call of a
 * kind, runs the replacement, and looks at the files. That arming is shared state outside the
 * fixture, so it is reset before it is used and again afterwards. Later tests widen this from
 * single cases to every counted host call of each way of switching.
 */
#include "pc/dos/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <iostream>
#include <set>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/host_calls.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// C: is a folder inside D:, as the home folder lies inside the root.
struct OverlappingDrives {
  DosDrives outer{{{.letter = 'D'}}};
  std::string inner = outer.HostPath('D', "home");
  // The comma expression creates the folder before C: is set up on it and then yields `inner` as
  // the value. The members depend on their declaration order: `outer` supplies the host path,
  // `inner` is built from it, and `both` uses the two.
  DosDrives both{{{.letter = 'C', .hostDir = (std::filesystem::create_directories(inner), inner)},
                  {.letter = 'D', .hostDir = outer.Host('D')}}};
};

TEST(HostFileId, TellsOneFileByAnyOfItsNames) {
  OverlappingDrives pc;
  pc.both.Write('C', "a.txt", "a");
  // The same contents as a.txt on purpose: an identity drawn from the bytes or the size would take
  // the two for one file.
  pc.both.Write('C', "b.txt", "a");
  pc.both.MakeDir('C', "sub");
  ASSERT_EQ(link(pc.both.HostPath('C', "a.txt").c_str(), pc.both.HostPath('C', "sub/link.txt").c_str()), 0);
  // Sets the current directory of C:, which the relative row needs: from C:\SUB, "C:..\A.TXT"
  // resolves to C:\A.TXT.
  ASSERT_EQ(ChangeDir("C:\\SUB"), 0);
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"C:\\A.TXT", "D:\\HOME\\A.TXT", true},    // through two drives
      {"C:\\A.TXT", "C:..\\A.TXT", true},        // relative, from C:\SUB
      {"C:\\A.TXT", "c:/sub/../a.txt", true},    // written otherwise
      {"C:\\A.TXT", "C:\\SUB\\LINK.TXT", true},  // a second host link
      {"C:\\A.TXT", "C:\\B.TXT", false},         // same bytes, another file
      {"C:\\", "D:\\HOME", true},                // a root and the folder it is
      {"C:\\SUB", "D:\\HOME\\SUB\\.", true},
  };
  for (const Case& c : cases) {
    HostFileId a, b;
    ASSERT_EQ(GetHostFileId(c.first, a), 0) << c.first;
    ASSERT_EQ(GetHostFileId(c.second, b), 0) << c.second;
    EXPECT_EQ(a == b, c.same) << c.first << " / " << c.second;
  }
  HostFileId id;
  EXPECT_EQ(GetHostFileId("C:\\NONE.TXT", id), kFileNotFound);
  // The code is also left as the last DOS error, not just returned.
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
  // Taken while the file still has its temporary name. Equal ids afterwards show that the file
  // itself was moved under the target's name; copying its contents into the old file would give
  // the old file's id.
  ASSERT_EQ(GetHostFileId("C:\\NEW.TMP", before), 0);
  ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\README.TXT"), 0);
  EXPECT_EQ(pc.Read('C', "ReadMe.txt"), "new contents");  // the host name is kept
  EXPECT_FALSE(pc.Exists('C', "new.tmp"));
  struct stat st;
  ASSERT_EQ(stat(pc.HostPath('C', "ReadMe.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HostFileId after;
  ASSERT_EQ(GetHostFileId("C:\\README.TXT", after), 0);
  EXPECT_EQ(after, before);

  // A read-only new file stays read-only in its new place; a missing target
  // is simply made.
  pc.Write('C', "ro.tmp", "r");
  // Set on the source, not on the target: README.TXT is still writable here, so the replacement is
  // allowed, and the attribute travels with the new file.
  ASSERT_EQ(SetFileAttr("C:\\RO.TMP", FileAttr::kReadOnly | FileAttr::kArchive), 0);
  ASSERT_EQ(ReplaceFile("C:\\RO.TMP", "C:\\README.TXT"), 0);
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("C:\\README.TXT", attr), 0);
  EXPECT_TRUE(FileAttr(attr).ReadOnly());
  // The source is now read-only and may still be moved; it is a read-only target that is refused.
  ASSERT_EQ(ReplaceFile("C:\\README.TXT", "C:\\FRESH.TXT"), 0);
  // A name that did not exist before is made in lower case on the host, unlike ReadMe.txt above,
  // which kept the spelling it had.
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
  // Reads the mode from the host directly, since the DOS attributes show nothing of the group and
  // other bits. The mask 07777 takes in the set-id and sticky bits too, so a stray one would fail
  // the comparison.
  auto mode = [&](const char* name) {
    struct stat st;
    EXPECT_EQ(stat(pc.HostPath('C', name).c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  ASSERT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0600u);
  // The permissions are copied in both directions: after being narrowed to 0600, the file is
  // widened to 0664 by a more open model.
  ASSERT_EQ(TakeHostPermissions("C:\\OPEN.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0664u);
  // The owner's write bit is the file's own read-only attribute.
  ASSERT_EQ(SetFileAttr("C:\\NEW.TMP", FileAttr::kReadOnly), 0);
  // The model has 0600, but the file is read-only, so the owner's write bit 0200 stays off and
  // 0400 is left.
  ASSERT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NEW.TMP"), 0);
  EXPECT_EQ(mode("new.tmp"), 0400u);

  EXPECT_EQ(TakeHostPermissions("C:\\NONE.TXT", "C:\\NEW.TMP"), kFileNotFound);
  EXPECT_EQ(TakeHostPermissions("C:\\OLD.TXT", "C:\\NODIR\\X.TXT"), kPathNotFound);
  pc.MakeDir('C', "sub");
  // A directory is no model, even though it has host permissions of its own.
  EXPECT_EQ(TakeHostPermissions("C:\\SUB", "C:\\OLD.TXT"), kAccessDenied);
}

TEST(ReplaceFile, RefusesWhatDosWouldNotOverwrite) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'E'}});
  pc.Write('C', "a.tmp", "a");
  pc.Write('C', "ro.txt", "keep");
  pc.MakeDir('C', "dir");
  pc.Write('E', "e.txt", "e");
  ASSERT_EQ(SetFileAttr("C:\\RO.TXT", FileAttr::kReadOnly), 0);
  uint16_t open = 0;
  pc.Write('C', "busy.txt", "busy");
  // The handle stays open through the whole table, because the BUSY.TXT row is refused only while
  // somebody has the file open.
  ASSERT_EQ(OpenFile("C:\\BUSY.TXT", kOpenRead, open), 0);
  struct Case {
    const char* source;
    const char* target;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\NONE.TMP", "C:\\X.TXT", kFileNotFound}, {"C:\\A.TMP", "C:\\RO.TXT", kAccessDenied},
      {"C:\\A.TMP", "C:\\DIR", kAccessDenied},      {"C:\\DIR", "C:\\X.TXT", kAccessDenied},
      {"C:\\A.TMP", "C:\\BUSY.TXT", kAccessDenied}, {"C:\\A.TMP", "C:\\NUL", kAccessDenied},
      {"C:\\A.TMP", "E:\\E.TXT", kNotSameDevice},   {"C:\\A.TMP", "C:\\NODIR\\X.TXT", kPathNotFound},
  };
  // Six of the rows use the same A.TMP as their source. A refusal that moved or removed it would
  // turn the later rows into kFileNotFound, so the table also checks that each failure leaves the
  // source alone.
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceFile(c.source, c.target), c.error) << c.source << " -> " << c.target;
    EXPECT_EQ(DosError(), c.error);
  }
  CloseFile(open);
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
  // The first round replaces an existing file and the second makes a new name, as the directory
  // changes differently in the two cases.
  for (const char* target : {"C:\\OLD.TXT", "C:\\NEW.TXT"}) {
    pc.Write('C', "fresh.tmp", "fresh");
    uint8_t attr = 0;
    // Looks into the directory before the switch, so that anything the PC remembers of it is
    // already there and would be out of date afterwards.
    ASSERT_EQ(GetFileAttr("C:\\FRESH.TMP", attr), 0);
    ASSERT_EQ(ReplaceFile("C:\\FRESH.TMP", target), 0) << target;
    pc.Write('C', "late.txt", "made by the host");
    EXPECT_EQ(GetFileAttr("C:\\LATE.TXT", attr), 0) << target;
    // The host's deletion must be noticed as well as its creation. It also clears the name for the
    // second round.
    ASSERT_EQ(unlink(pc.HostPath('C', "late.txt").c_str()), 0);
    EXPECT_EQ(GetFileAttr("C:\\LATE.TXT", attr), kFileNotFound) << target;
    EXPECT_EQ(GetFileAttr("C:\\FRESH.TMP", attr), kFileNotFound) << target;
  }
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

using dos::testing::DosDrives;
using hostcall::Kind;

HostFileId IdOf(const char* name) {
  HostFileId id;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(GetHostFileId(name, id), 0) << name;
  return id;
}

// What the host does to a file behind the PC's back: a new file of the
// name put in its place, as an editor of the host saves.
void HostReplaces(DosDrives& pc, const char* rel, const char* contents) {
  // Written under another name and renamed over the target, so that the name gets a file with a
  // new identity. Writing into the old file would keep its id, and the agreed file would still
  // seem to be there.
  pc.Write('C', "host.new", contents);
  ASSERT_EQ(rename(pc.HostPath('C', "host.new").c_str(), pc.HostPath('C', rel).c_str()), 0);
}

TEST(ReplaceFile, ReplacesOnlyTheFileTheUserAgreedTo) {
  struct Case {
    const char* what;
    bool agreeToNone;  // the user was asked when no file stood there
    std::function<void(DosDrives&)> meanwhile;
    std::function<void(DosDrives&)> atTheSwitch;  // between the last look and the switch
    uint16_t result;
    const char* after;
  };
  const Case cases[] = {
      {"nothing happened", false, {}, {}, 0, "new"},
      {"the host put another file there",
       false,
       [](DosDrives& pc) { HostReplaces(pc, "Old.txt", "host's"); },
       {},
       kEntryChanged,
       "host's"},
      {"the host put it there at the switch",
       false,
       {},
       [](DosDrives& pc) { HostReplaces(pc, "Old.txt", "host's"); },
       kEntryChanged,
       "host's"},
      {"a file appeared where none was", true, {}, {}, kEntryChanged, "old"},
      {"the file went away: nothing is lost",
       false,
       [](DosDrives& pc) { unlink(pc.HostPath('C', "Old.txt").c_str()); },
       {},
       0,
       "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosDrives pc;
    pc.Write('C', "Old.txt", "old");
    pc.Write('C', "new.tmp", "new");
    // The id is taken before `meanwhile` runs, as a user's answer comes before the host's change.
    // With kNoHostFile the file standing there was never agreed to, so it must survive as "old".
    ReplaceHow how{.agreed = c.agreeToNone ? kNoHostFile : IdOf("C:\\OLD.TXT")};
    if (c.meanwhile) c.meanwhile(pc);
    hostcall::Reset();
    // The callback runs at the first rename, after ReplaceFile has compared the ids. A check made
    // only beforehand would pass here and lose the host's file, so the result 34 needs the switch
    // itself to reveal what stood there.
    if (c.atTheSwitch) hostcall::RunAt(Kind::Rename, 1, [&] { c.atTheSwitch(pc); });
    EXPECT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\OLD.TXT", how), c.result);
    hostcall::Reset();
    // The host's spelling of the name stays (made anew, the PC's own).
    EXPECT_EQ(pc.Read('C', pc.Exists('C', "Old.txt") ? "Old.txt" : "old.txt"), c.after);
    // Refused, the new file stays where it was; the caller decides.
    EXPECT_EQ(pc.Exists('C', "new.tmp"), c.result != 0);
    // A refusal must leave the source whole, not merely present under its name.
    if (c.result != 0) {
      EXPECT_EQ(pc.Read('C', "new.tmp"), "new");
    }
  }
}

TEST(ReplaceFile, KeepsTheOldFileUnderTheBackupNameAndEachNameItsSpelling) {
  DosDrives pc;
  pc.Write('C', "TWO.TXT", "old");
  pc.Write('C', "Two.Bak", "older");
  // The second round builds on the first: TWO.TXT goes from "old" to "new" to "newer", while
  // Two.Bak goes from "older" to "old" to "new".
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "the host exchanges the two files" : "a file system without the exchange");
    pc.Write('C', "new.tmp", exchange ? "new" : "newer");
    // A value that is no expected answer, so the 0 checked below proves that ReplaceFile wrote it.
    uint16_t notKept = 99;
    hostcall::Reset();
    // EINVAL on the first rename is how a file system that cannot exchange two files answers; the
    // replacement then has to reach the same result by other host calls.
    if (!exchange) hostcall::FailAt(Kind::Rename, 1, EINVAL);
    ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\TWO.TXT", {.keepOldAs = "C:\\TWO.BAK", .oldNotKept = &notKept}), 0);
    hostcall::Reset();
    EXPECT_EQ(notKept, 0);
    EXPECT_EQ(pc.Read('C', "TWO.TXT"), exchange ? "new" : "newer");
    EXPECT_EQ(pc.Read('C', "Two.Bak"), exchange ? "old" : "new");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(pc.Host('C'))) names.insert(e.path().filename());
    // Comparing the whole directory catches leftover temporary names, and also a backup respelled
    // TWO.BAK after the DOS name in `keepOldAs`.
    EXPECT_EQ(names, (std::set<std::string>{"TWO.TXT", "Two.Bak"}));
  }
  // No backup yet: one of the PC's making.
  pc.Write('C', "new.tmp", "third");
  ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\THREE.TXT"), 0);
  pc.Write('C', "new.tmp", "fourth");
  ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\THREE.TXT", {.keepOldAs = "C:\\THREE.BAK"}), 0);
  EXPECT_EQ(pc.Read('C', "three.txt"), "fourth");
  EXPECT_EQ(pc.Read('C', "three.bak"), "third");
  // What DOS sees follows at once: the new backup, no temporary file.
  uint8_t attr = 0;
  EXPECT_EQ(GetFileAttr("C:\\THREE.BAK", attr), 0);
  EXPECT_EQ(GetFileAttr("C:\\NEW.TMP", attr), kFileNotFound);
  // The old file that could not be removed once out of the way stays
  // visible under the temporary name, for the next sweep.
  pc.Write('C', "~kv00042.$$$", "sixth");
  hostcall::Reset();
  hostcall::FailAt(Kind::Unlink, 1, EIO);
  // Still 0, because the new file is in place before the old one is removed. With an agreed file
  // the two are exchanged, so the failed unlink leaves "fourth" under the temporary name.
  ASSERT_EQ(ReplaceFile("C:\\~KV00042.$$$", "C:\\THREE.TXT", {.agreed = IdOf("C:\\THREE.TXT")}), 0);
  hostcall::Reset();
  EXPECT_EQ(pc.Read('C', "three.txt"), "sixth");
  EXPECT_EQ(GetFileAttr("C:\\~KV00042.$$$", attr), 0);
  EXPECT_EQ(pc.Read('C', "~kv00042.$$$"), "fourth");
  // A read-only backup is not written over: nothing changes.
  ASSERT_EQ(SetFileAttr("C:\\THREE.BAK", FileAttr::kReadOnly), 0);
  pc.Write('C', "new.tmp", "fifth");
  // The refusal comes before the switch: both the target and the backup keep what they had.
  EXPECT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\THREE.TXT", {.keepOldAs = "C:\\THREE.BAK"}), kAccessDenied);
  EXPECT_EQ(pc.Read('C', "three.txt"), "sixth");
  EXPECT_EQ(pc.Read('C', "three.bak"), "third");
}

TEST(ReplaceFile, NewDataReachesTheDiskBeforeItTakesTheNameAndAFailedSyncChangesNothing) {
  DosDrives pc;
  pc.Write('C', "old.txt", "old");
  pc.Write('C', "new.tmp", "new");
  hostcall::Reset();
  hostcall::FailAt(Kind::Sync, 1, EIO);
  EXPECT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\OLD.TXT"), kWriteFault);
  // A rename that came before the sync could leave the name on a file whose data never reached the
  // disk, so the order is checked and not just the error.
  EXPECT_EQ(hostcall::Calls(Kind::Rename), 0u) << "switched after a failed sync";
  EXPECT_EQ(pc.Read('C', "old.txt"), "old");
  EXPECT_EQ(pc.Read('C', "new.tmp"), "new");
  hostcall::Reset();
  ASSERT_EQ(ReplaceFile("C:\\NEW.TMP", "C:\\OLD.TXT"), 0);
  EXPECT_EQ(hostcall::Calls(Kind::Sync), 1u);
  EXPECT_EQ(hostcall::Calls(Kind::Rename), 1u) << "one rename over the old file";
  // Without an agreed file or a backup, the rename itself drops the old file, and there is no
  // second name to clean up.
  EXPECT_EQ(hostcall::Calls(Kind::Unlink), 0u);
  // The other syncs say their failures too.
  uint16_t h = 0;
  ASSERT_EQ(OpenFile("C:\\OLD.TXT", kOpenReadWrite, h), 0);
  // The count starts at the arming: the sync of the replacement above has already run since the
  // last reset, yet this fault hits the next one. It fires once, so the second CommitFile
  // succeeds.
  hostcall::FailAt(Kind::Sync, 1, EIO);
  EXPECT_EQ(CommitFile(h), kWriteFault);
  EXPECT_EQ(CommitFile(h), 0);
  CloseFile(h);
  hostcall::FailAt(Kind::Sync, 1, EIO);
  EXPECT_EQ(CommitName("C:\\OLD.TXT"), kWriteFault);
  // The host's error picks the DOS code: a full disk is reported as kDiskFull, where EIO gives
  // kWriteFault.
  hostcall::FailAt(Kind::Sync, 1, ENOSPC);
  EXPECT_EQ(CommitFileSystem("C:\\OLD.TXT"), kDiskFull);
  EXPECT_EQ(CommitName("C:\\OLD.TXT"), 0);
  hostcall::Reset();
}

// Each way of switching, made to fail at each of its host calls and ended
// at each of them: the name always holds a whole file, the old or the new,
// under its own spelling, and nothing is left but the two files and a
// temporary file of the pattern.
TEST(ReplaceFile, AtEveryHostCallTheNameHoldsTheOldFileOrTheNewOneWhole) {
  struct Way {
    const char* what;
    bool agreed;
    bool keep;
  };
  const Way ways[] = {{"plain", false, false},
                      {"agreed", true, false},
                      {"with a backup", false, true},
                      {"agreed, with a backup", true, true}};
  const Kind kinds[] = {Kind::Sync, Kind::Chmod, Kind::Rename, Kind::Link, Kind::Unlink};
  for (const Way& way : ways) {
    for (bool exchange : {true, false}) {
      if (!exchange && !way.agreed && !way.keep) continue;  // a plain switch is one rename anyway
      SCOPED_TRACE(std::string(way.what) + (exchange ? "" : ", no exchange"));
      // Builds the same three files each time and arms the faults only after the reset, which
      // would otherwise wipe them. The source's name fits the temporary pattern, so `check`
      // accepts it as a leftover.
      auto run = [&](DosDrives& pc, std::function<void()> arm) {
        pc.Write('C', "Name.TXT", "old file");
        pc.Write('C', "name.bak", "old backup");
        pc.Write('C', "~kv12345.$$$", "new file");
        chmod(pc.HostPath('C', "Name.TXT").c_str(), 0640);
        ReplaceHow how;
        if (way.agreed) how.agreed = IdOf("C:\\NAME.TXT");
        if (way.keep) how.keepOldAs = "C:\\NAME.BAK";
        hostcall::Reset();
        if (!exchange) hostcall::FailAt(Kind::Rename, 1, EINVAL);
        if (arm) arm();
        return ReplaceFile("C:\\~KV12345.$$$", "C:\\NAME.TXT", how);
      };
      std::array<unsigned, size_t(Kind::kKinds)> calls{};
      {
        DosDrives pc;
        ASSERT_EQ(run(pc, {}), 0);
        // A clean run counts the calls that the loops below then hit one by one. Without the
        // exchange, the first rename is the one already made to fail, so it is taken off: three
        // counted renames leave two to test.
        for (Kind k : kinds) calls[size_t(k)] = hostcall::Calls(k) - (!exchange && k == Kind::Rename);
        std::cout << "[ calls    ] " << way.what << (exchange ? "" : ", no exchange") << ":";
        for (Kind k : kinds) std::cout << " " << hostcall::KindName(k) << " " << calls[size_t(k)];
        std::cout << "\n";
      }
      // Accepts the target only as one whole text or the other, so a partial, empty or missing
      // file fails. The backup may hold the old file only where a backup was asked for.
      auto check = [&](DosDrives& pc, bool mayHaveSwitched, const std::string& when) {
        const std::string now = pc.Read('C', "Name.TXT");
        EXPECT_TRUE(now == "old file" || (mayHaveSwitched && now == "new file")) << when << ": " << now;
        for (const auto& e : std::filesystem::directory_iterator(pc.Host('C'))) {
          const std::string n = e.path().filename();
          EXPECT_TRUE(n == "Name.TXT" || n == "name.bak" || dos::IsTempHostName(n)) << when << ": " << n;
        }
        const std::string bak = pc.Read('C', "name.bak");
        EXPECT_TRUE(bak == "old backup" || (way.keep && bak == "old file")) << when << ": " << bak;
      };
      for (Kind k : kinds) {
        for (unsigned n = 1; n <= calls[size_t(k)]; ++n) {
          const std::string when = std::string(hostcall::KindName(k)) + " #" + std::to_string(n);
          // Skips the rename that already fails with EINVAL: without the exchange, n = 1 means the
          // second rename.
          const unsigned nth = n + (!exchange && k == Kind::Rename);
          {
            DosDrives pc;
            uint16_t rc = run(pc, [&] { hostcall::FailAt(k, nth, EIO); });
            // Checked whatever the result is, since a failure after the switch, such as in the
            // final clean-up, may still return 0 with the new file in place.
            check(pc, true, "failing at " + when);
            // A failure before the switch is the call's error, and the old file stays.
            if (rc != 0) {
              EXPECT_EQ(rc, kWriteFault) << when;
              EXPECT_EQ(pc.Read('C', "Name.TXT"), "old file") << when;
            }
          }
          {
            DosDrives pc;
            // The kill has to end a process of its own. The child runs the replacement in the same
            // host folder, and the parent lives on to look at what was left there.
            pid_t child = fork();
            if (child == 0) {
              run(pc, [&] { hostcall::EndAt(k, nth); });
              // Reached only if the armed call never came. _exit skips destructors and exit
              // handlers, so the child does not unwind the parent's fixture or finish the test run
              // a second time.
              _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            // Death by SIGKILL proves that the chosen call was reached; a child that ran to its
            // end exits with 0 and fails here instead of passing unnoticed.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when;
            check(pc, true, "killed at " + when);
          }
        }
      }
    }
  }
  // Leaves no fault armed for whatever test runs next in this process.
  hostcall::Reset();
}

}  // namespace
}  // namespace pc
