/*
 * Runs the copy, move and delete of single files on made-up drives whose folders lie on the host,
 * and checks the outcome from both sides: the file contents and names left on the host, and the
 * rows shown to the user. Questions and messages are answered by a wait hook, which has to be in
 * place before the operation starts. Changes by another program and disk errors are brought in at
 * a counted host call through pc::hostcall, which is reset before it is armed and again
 * afterwards. The batch tests at the end count syncs, renames and deletions to prove their order,
 * then repeat a batch under trials at its host calls.
 */
#include "ovr/file_transfer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/machine/host_calls.h"
#include "settings/config_block.h"
#include "tests/kit/every_call.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
constexpr uint16_t kYes = 0x1579, kNo = 0x316E;
// DOS file times count seconds in steps of two, so the 8 comes back unchanged when the stamp is
// read again; an odd second would not.
const uint32_t kStamp = pc::PackDosTime({2025, 3, 4, 5, 6, 8});

// Every bottom row seen while the program waits, and the question box's
// text row; each wait gets the next answer.
struct Watch {
  // The hook keeps a pointer to this object, so a Watch has to stay where it was made. The rows
  // are recorded before the answers are looked at: a wait nobody expected still leaves an entry,
  // and then gets false instead of a key.
  explicit Watch(testkit::TestPc& pc, std::vector<uint16_t> answers) : answers_(std::move(answers)) {
    pc::headless::SetWaitHook([this, &pc] {
      const int h = kit::ScreenHeight();
      question.push_back(pc.Row(h - 8));
      rows.push_back(pc.Row(h - 1) + "|" + pc.Row(h));
      if (next_ >= answers_.size()) return false;
      pc.Key(answers_[next_++]);
      return true;
    });
  }
  ~Watch() { pc::headless::SetWaitHook({}); }
  // Both halves are needed. With one answer given and a second, unexpected wait, next_ is 1 and
  // equals the number of answers, but rows has 2 entries, so the result is false. A question that
  // never came leaves next_ too small.
  bool AllAnswered() const { return next_ == answers_.size() && rows.size() == answers_.size(); }
  // Each wait adds one entry to both, so the same index speaks of the same wait. An entry of rows
  // is the last row but one, a "|", and the bottom row; a search can thus tell which of the two a
  // text stood on.
  std::vector<std::string> question, rows;

 private:
  std::vector<uint16_t> answers_;
  size_t next_ = 0;
};

// The ASSERT lines leave only this helper when they fail; the test that called it is marked as
// failed but runs on. The time is set through a handle opened for reading, and the tests that also
// want a read-only file stamp it first.
void Stamp(const char* name, uint32_t stamp) {
  uint16_t h = 0;
  ASSERT_EQ(pc::OpenFile(name, pc::kOpenRead, h), 0) << name;
  ASSERT_EQ(pc::SetFileTime(h, stamp), 0);
  pc::CloseFile(h);
}

// Gives 0 for a file that cannot be opened. kStamp is not 0, so a missing file fails a comparison
// with it instead of passing unnoticed.
uint32_t StampOf(const char* name) {
  uint16_t h = 0;
  uint32_t stamp = 0;
  if (pc::OpenFile(name, pc::kOpenRead, h) != 0) return 0;
  pc::GetFileTime(h, stamp);
  pc::CloseFile(h);
  return stamp;
}

bool Exists(const std::string& host) { return std::filesystem::exists(host); }

// A rename keeps the inode and a copy gets a new one, which is how a test tells them apart when
// the contents are equal. 0 means that there is no such file.
ino_t Inode(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The two files differ in size, 12 bytes against 3, so SkipSameFiles does not leave out a copy of
// SRC.TXT over OLD.TXT although it is set. Tests that need the skip make a third file of 12 bytes
// with the same stamp.
struct CopyDrive {
  testkit::TestPc pc;
  CopyDrive() {
    Config().SkipSameFiles = 1;
    pc.WriteHostFile('C', "SRC.TXT", "new contents");
    pc.WriteHostFile('C', "OLD.TXT", "old");
    Stamp("C:\\SRC.TXT", kStamp);
  }
};

TEST(TransferOneFile, CopiesAndAsksAboutAnExistingDestinationWhenTold) {
  struct Case {
    const char* what;
    bool ask;
    std::vector<uint16_t> answers;
    const char* after;
  };
  const Case cases[] = {
      {"no question asked", false, {}, "new contents"},
      {"NO keeps the old file", true, {kNo}, "old"},
      {"ESC keeps the old file", true, {kit::key::kEsc}, "old"},
      {"YES replaces it", true, {kYes}, "new contents"},
  };
  // The drive is made anew for each case, since YES changes OLD.TXT and the next case has to find
  // "old" again. The Watch comes after the drive because its hook reads the drive's screen and
  // must go first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyDrive d;
    Watch watch(d.pc, c.answers);
    TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\OLD.TXT", c.ask);
    EXPECT_EQ(d.pc.ReadHostFile('C', "OLD.TXT"), c.after);
    EXPECT_TRUE(watch.AllAnswered());
    if (c.ask) {
      EXPECT_NE(watch.question[0].find("Overwrite file ?"), std::string::npos);
      // The names are shown in DOS columns, eight for the name, a dot and three for the extension:
      // "SRC" and five blanks, then ".TXT", 12 characters in all. The source stands on the upper
      // row and the destination on the lower, hence the "|" before OLD.
      EXPECT_EQ(watch.rows[0].substr(0, 12), "SRC     .TXT");
      EXPECT_NE(watch.rows[0].find("|OLD     .TXT"), std::string::npos);
    }
    EXPECT_EQ(d.pc.ReadHostFile('C', "SRC.TXT"), "new contents");
  }
  // A new file gets the source's stamp.
  CopyDrive d;
  // `ask` is true but no answer is prepared: with nothing under the new name there is nothing to
  // ask about.
  TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\NEW.TXT", true);
  // A name of the caller's own is the host's name as written.
  EXPECT_EQ(d.pc.ReadHostFile('C', "NEW.TXT"), "new contents");
  EXPECT_EQ(StampOf("C:\\NEW.TXT"), kStamp);
}

TEST(TransferOneFile, LeavesOutASameFileAndAsksAboutAReadOnlyOne) {
  {
    CopyDrive d;
    // Only the case of the letters differs, so size and time match the source while the contents
    // still tell whether a copy took place. Without a skip the file would read "new contents".
    d.pc.WriteHostFile('C', "SAME.TXT", "NEW CONTENTS");  // same size
    Stamp("C:\\SAME.TXT", kStamp);
    Watch watch(d.pc, {});
    TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\SAME.TXT", true);
    EXPECT_EQ(d.pc.ReadHostFile('C', "SAME.TXT"), "NEW CONTENTS");
    EXPECT_TRUE(watch.rows.empty());
    Config().SkipSameFiles = 0;
    // This takes over the one wait hook while `watch` still lives. With SkipSameFiles off the same
    // pair of files is copied, which shows that the setting, and not the equal size and time, held
    // the first copy back.
    Watch again(d.pc, {});
    TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\SAME.TXT", false);
    EXPECT_EQ(d.pc.ReadHostFile('C', "SAME.TXT"), "new contents");
  }
  // `ask` is false in both rounds, so the one question seen can only be the one about the
  // read-only file. After YES the attribute is gone because SRC.TXT does not have it; after NO
  // both the contents and the attribute are as before.
  for (uint16_t answer : {kNo, kYes}) {
    CopyDrive d;
    ASSERT_EQ(pc::SetFileAttr("C:\\OLD.TXT", pc::FileAttr::kReadOnly), 0);
    Watch watch(d.pc, {answer});
    TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\OLD.TXT", false);
    EXPECT_TRUE(watch.AllAnswered());
    EXPECT_NE(watch.question[0].find("read-only"), std::string::npos);
    EXPECT_EQ(d.pc.ReadHostFile('C', "OLD.TXT"), answer == kYes ? "new contents" : "old");
    uint8_t attr = 0;
    pc::GetFileAttr("C:\\OLD.TXT", attr);
    // The copy has the source's attributes; a file left alone keeps its own.
    EXPECT_EQ(pc::FileAttr(attr).ReadOnly(), answer == kNo);
  }
}

TEST(TransferOneFile, NamesTheFileAndTheReasonForBadInputAndChangesNothing) {
  CopyDrive d;
  d.pc.MakeHostDir('C', "DIR");
  d.pc.MakeHostDir('C', "SUB");
  // The current folder has to be C:\SUB for the case with "..\SRC.TXT": from there it leads to
  // C:\SRC.TXT, the source itself, and the message shows the resolved name and not the one passed
  // in.
  ASSERT_EQ(pc::ChangeDir("C:\\SUB"), 0);
  struct Case {
    const char* from;
    const char* to;
    const char* shown;
  };
  // Each case is wrong in one respect, in the destination or in the source. The last one looks for
  // the reason alone, since its path of 66 characters is not expected whole on the rows.
  const Case cases[] = {
      {"C:\\SRC.TXT", "C:\\*.TXT", "C:\\*.TXT: NOT A VALID DESTINATION NAME"},
      {"C:\\SRC.TXT", "C:\\DIR\\", "C:\\DIR\\: NOT A VALID DESTINATION NAME"},
      {"C:\\SRC.TXT", "C:\\NUL", "C:\\NUL: NOT A FILE NAME"},
      {"C:\\SRC.TXT", "PRN", "PRN: NOT A FILE NAME"},
      {"C:\\SRC.TXT", "Q:\\SRC.TXT", "Q:\\SRC.TXT: THE DRIVE DOES NOT EXIST"},
      {"C:\\SRC.TXT", "..\\SRC.TXT", "C:\\SRC.TXT: SOURCE AND DESTINATION ARE ONE FILE"},
      {"C:\\SRC.TXT", "C:\\DIR", "C:\\DIR: A DIRECTORY OF THAT NAME EXISTS"},
      {"C:\\GONE.TXT", "C:\\NEW.TXT", "C:\\GONE.TXT: THE FILE IS NO LONGER THERE"},
      {"C:\\DIR", "C:\\NEW.TXT", "C:\\DIR: A DIRECTORY, NOT A FILE"},
      {"C:\\SRC.TXT", "C:\\NODIR\\X.TXT", "C:\\NODIR\\X.TXT: THE DESTINATION CANNOT BE REACHED"},
      {"C:\\SRC.TXT", "C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\U\\V\\W\\X\\Y\\Z\\AA\\BB\\X.TXT",
       "THE DESTINATION CANNOT BE REACHED"},
  };
  const auto before = std::filesystem::directory_iterator(d.pc.HostDir('C'));
  std::set<std::string> names;
  for (const auto& e : before) names.insert(e.path().filename().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // One drive serves all the cases and both modes, because none of them may change anything. For
    // a move the last check matters most: SRC.TXT must still be there with its contents after the
    // refusal.
    for (uint8_t mode : {kTransferCopy, kTransferMove}) {
      Watch watch(d.pc, {kit::key::kEnter});
      TransferOneFile(mode, c.from, c.to, false);
      ASSERT_TRUE(watch.AllAnswered());
      EXPECT_NE(watch.rows[0].find(c.shown), std::string::npos) << watch.rows[0];
      EXPECT_NE(watch.rows[0].find("<press key or mouse>"), std::string::npos);
      std::set<std::string> now;
      for (const auto& e : std::filesystem::directory_iterator(d.pc.HostDir('C')))
        now.insert(e.path().filename().string());
      // Comparing all names in the root, not just the destination, also catches a half-made or
      // temporary file left behind by a refused operation.
      EXPECT_EQ(now, names);
      EXPECT_EQ(d.pc.ReadHostFile('C', "SRC.TXT"), "new contents");
    }
  }
}

TEST(TransferOneFile, KnowsOneFileThroughTwoOverlappingDrives) {
  // C: is the home folder, D: the folder above it.
  testkit::TempDir top;
  testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = top.Sub("home")}, {.letter = 'D', .hostDir = top.Path()}}});
  // One file reached by two names has the same size and time as itself. With the skip on, the call
  // could leave it alone without a word and the test would not see whether the two names were
  // recognised as one file.
  Config().SkipSameFiles = 0;
  pc.WriteHostFile('C', "A.TXT", "mine");
  // The two full names differ in drive and path, so comparing them as text would find two files. A
  // copy would then write over its own source, and a move could delete the only file there is.
  for (uint8_t mode : {kTransferCopy, kTransferMove}) {
    Watch watch(pc, {kEnter});
    TransferOneFile(mode, "C:\\A.TXT", "D:\\HOME\\A.TXT", false);
    ASSERT_TRUE(watch.AllAnswered());
    EXPECT_NE(watch.rows[0].find("SOURCE AND DESTINATION ARE ONE FILE"), std::string::npos) << watch.rows[0];
    EXPECT_EQ(pc.ReadHostFile('C', "A.TXT"), "mine");
  }
}

TEST(MoveOneTracked, RenamesWithinADriveAndReplacesOnlyAfterYes) {
  CopyDrive d;
  d.pc.MakeHostDir('C', "DEST");
  const ino_t inode = Inode(d.pc.HostPath('C', "SRC.TXT"));
  // The same variable goes through all three moves and has to turn true, then false, then true. A
  // call that did not write it would leave the value of the move before and be noticed.
  bool moved = false;
  MoveOneTracked("C:\\SRC.TXT", "C:\\DEST\\SRC.TXT", true, moved);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(Exists(d.pc.HostPath('C', "SRC.TXT")));
  EXPECT_EQ(Inode(d.pc.HostPath('C', "DEST/SRC.TXT")), inode);  // a rename, not a copy
  EXPECT_EQ(StampOf("C:\\DEST\\SRC.TXT"), kStamp);

  // Six bytes against the 12 of the file already in DEST, so SkipSameFiles does not settle the
  // matter before the question is asked.
  d.pc.WriteHostFile('C', "SRC.TXT", "second");
  {
    Watch watch(d.pc, {kNo});
    MoveOneTracked("C:\\SRC.TXT", "C:\\DEST\\SRC.TXT", true, moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(d.pc.ReadHostFile('C', "SRC.TXT"), "second");
  }
  {
    Watch watch(d.pc, {kYes});
    MoveOneTracked("C:\\SRC.TXT", "C:\\DEST\\SRC.TXT", true, moved);
    EXPECT_TRUE(moved);
    EXPECT_EQ(d.pc.ReadHostFile('C', "DEST/SRC.TXT"), "second");
    EXPECT_FALSE(Exists(d.pc.HostPath('C', "SRC.TXT")));
  }
}

// Two drives: on two folders of one host file system, or C: on another
// host file system (shared memory) than D:.
struct TwoDrives {
  // The folders are declared before the machine because its drives are built from their paths;
  // they also outlive it, as members are destroyed in reverse order. When `two` cannot be made its
  // path is empty, and tests that need the second file system skip themselves on that.
  testkit::TempDir one, two;
  testkit::TestPc pc;
  TwoDrives(std::string_view secondParent = {})
      : two(secondParent),
        pc({.drives = {{.letter = 'C', .hostDir = one.Path()}, {.letter = 'D', .hostDir = two.Path()}}}) {
    Config().SkipSameFiles = 1;
  }
};

TEST(MoveOneTracked, CopiesAcrossDrivesAndHostFileSystemsThenDeletesTheSource) {
  for (const char* parent : {"", "/dev/shm"}) {
    SCOPED_TRACE(*parent ? "another host file system" : "another drive");
    TwoDrives t(parent);
    if (t.two.Path().empty()) GTEST_SKIP() << "no second file system to move to";
    t.pc.WriteHostFile('C', "RO.TXT", "read-only contents");
    Stamp("C:\\RO.TXT", kStamp);
    // The attribute is set after the stamp and must not hinder the deletion of the source. The
    // copy has to carry it too, along with the time, so that the file on D: is in every checked
    // respect the one that was on C:.
    ASSERT_EQ(pc::SetFileAttr("C:\\RO.TXT", pc::FileAttr::kReadOnly | pc::FileAttr::kArchive), 0);
    bool moved = false;
    MoveOneTracked("C:\\RO.TXT", "D:\\RO.TXT", true, moved);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(Exists(t.pc.HostPath('C', "RO.TXT")));
    EXPECT_EQ(t.pc.ReadHostFile('D', "RO.TXT"), "read-only contents");
    EXPECT_EQ(StampOf("D:\\RO.TXT"), kStamp);
    uint8_t attr = 0;
    ASSERT_EQ(pc::GetFileAttr("D:\\RO.TXT", attr), 0);
    EXPECT_TRUE(pc::FileAttr(attr).ReadOnly());
  }
}

// A move across drives that meets a full disk (a file size limit).
void MoveIntoFullDisk() {
  // A write past the size limit raises this signal, which by default ends the process. Ignored, it
  // lets the write fail with an error, as on a full disk: the limit is 1000 bytes and the file has
  // 5000, so the copy cannot be completed.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = {1000, 1000};
  setrlimit(RLIMIT_FSIZE, &lim);
  pc::headless::SetWaitHook([] { return false; });
  // Starts as true so that exit code 0 proves the move cleared it. The function ends the process
  // in every case, and the limit cannot be raised again by an ordinary user, so it may run only in
  // a child process.
  bool moved = true;
  MoveOneTracked("C:\\BIG.DAT", "D:\\BIG.DAT", false, moved);
  exit(moved ? 1 : 0);
}

TEST(MoveOneTracked, KeepsTheSourceWhenTheCopyFails) {
  TwoDrives t;
  const std::string big(5000, 'b');
  t.pc.WriteHostFile('C', "BIG.DAT", big);
  t.pc.WriteHostFile('D', "BIG.DAT", "older");
  Config().SkipSameFiles = 0;
  // The child works on the same host folders as this test, so what it left on the disk can be
  // checked here, while its file size limit and signal setting end with it.
  EXPECT_EXIT(MoveIntoFullDisk(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(t.pc.ReadHostFile('C', "BIG.DAT") == big);
  EXPECT_EQ(t.pc.ReadHostFile('D', "BIG.DAT"), "older");
  // Exactly one name on D:, the old BIG.DAT: the part of the copy that was written before the
  // limit has been removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.two.Path()), {}), 1);
}

TEST(DeleteOneFile, AsksWhenToldAndAboutAReadOnlyFileOnItsOwn) {
  struct Case {
    const char* what;
    bool readOnly;
    bool ask;
    std::vector<uint16_t> answers;
    bool deleted;
  };
  // Every question asked needs its own YES. In the last case the first answer is YES and the
  // second NO, so the file stays, although one agreement had already been given.
  const Case cases[] = {
      {"without a question", false, false, {}, true},
      {"YES", false, true, {kYes}, true},
      {"NO", false, true, {kNo}, false},
      {"ESC", false, true, {kit::key::kEsc}, false},
      {"read-only, NO", true, false, {kNo}, false},
      {"read-only, YES", true, false, {kYes}, true},
      {"read-only, YES and NO", true, true, {kYes, kNo}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "F.TXT", "keep me");
    if (c.readOnly) {
      ASSERT_EQ(pc::SetFileAttr("C:\\F.TXT", pc::FileAttr::kReadOnly), 0);
    }
    Watch watch(pc, c.answers);
    // Set to the opposite of what is expected, so a call that never writes it fails the test.
    bool deleted = !c.deleted;
    DeleteOneFile("C:\\F.TXT", c.ask, deleted);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(Exists(pc.HostPath('C', "F.TXT")), !c.deleted);
    EXPECT_TRUE(watch.AllAnswered());
    // A file that was kept must still be read-only; clearing the attribute to prepare the deletion
    // and then hearing NO would otherwise leave a trace.
    if (c.readOnly && !c.deleted) {
      uint8_t attr = 0;
      pc::GetFileAttr("C:\\F.TXT", attr);
      EXPECT_TRUE(pc::FileAttr(attr).ReadOnly());
    }
  }
}

TEST(DeleteOneFile, TellsAboutAVanishedFileAndADirectory) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "DIR");
  struct Case {
    const char* name;
    bool deleted;
    const char* shown;
  };
  // The two messages look alike but `deleted` differs: a vanished file counts as gone, so the
  // caller may drop it from its list, while a directory is still there and is left untouched.
  const Case cases[] = {
      {"C:\\GONE.TXT", true, "C:\\GONE.TXT: THE FILE IS NO LONGER THERE"},
      {"C:\\DIR", false, "C:\\DIR: A DIRECTORY, NOT A FILE"},
  };
  for (const Case& c : cases) {
    Watch watch(pc, {kit::key::kEnter});
    bool deleted = !c.deleted;
    DeleteOneFile(c.name, false, deleted);
    EXPECT_EQ(deleted, c.deleted) << c.name;
    ASSERT_TRUE(watch.AllAnswered());
    EXPECT_NE(watch.rows[0].find(c.shown), std::string::npos) << watch.rows[0];
  }
  EXPECT_TRUE(Exists(pc.HostPath('C', "DIR")));
}

}  // namespace
}  // namespace kvn::ovr

namespace kvn::ovr {
namespace {

// The host puts a new file under the destination's name: another program
// saving it.
void HostReplaces(testkit::TestPc& pc, char drive, const char* rel, const char* contents) {
  pc.WriteHostFile(drive, "HOST.NEW", contents);
  ASSERT_EQ(rename(pc.HostPath(drive, "HOST.NEW").c_str(), pc.HostPath(drive, rel).c_str()), 0);
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The user agreed to replace the file shown; another program put a new one
// there before the switch: that one stays, and so does the source.
TEST(TransferOneFile, ReplacesOnlyTheDestinationTheUserWasAskedAbout) {
  struct Case {
    const char* what;
    uint8_t mode;
    bool atTheQuestion;  // else at the very switch
  };
  const Case cases[] = {
      {"copy, while the question is shown", kTransferCopy, true},
      {"copy, at the switch", kTransferCopy, false},
      {"move, while the question is shown", kTransferMove, true},
      {"move, at the switch", kTransferMove, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyDrive d;
    Config().SkipSameFiles = 0;
    std::vector<std::string> rows;
    int waits = 0;
    pc::headless::SetWaitHook([&] {
      const int h = kit::ScreenHeight();
      rows.push_back(d.pc.Row(h - 1) + "|" + d.pc.Row(h));
      // Only the first wait of an `atTheQuestion` case is the question: the file is exchanged
      // while it stands there, and then YES is given for the file that was shown. Every other wait
      // is a message and gets Enter.
      if (waits++ == 0 && c.atTheQuestion) {
        HostReplaces(d.pc, 'C', "OLD.TXT", "the host's new file");
        d.pc.Key(kYes);
      } else {
        d.pc.Key(kEnter);
      }
      return true;
    });
    pc::hostcall::Reset();
    // Without a question the exchange happens at the first rename, when all checks made beforehand
    // have already passed. Only a check that is part of the switch itself, or follows it, can
    // still find the new file.
    if (!c.atTheQuestion)
      pc::hostcall::RunAt(pc::hostcall::Kind::Rename, 1,
                          [&] { HostReplaces(d.pc, 'C', "OLD.TXT", "the host's new file"); });
    TransferOneFile(c.mode, "C:\\SRC.TXT", "C:\\OLD.TXT", c.atTheQuestion);
    pc::hostcall::Reset();
    pc::headless::SetWaitHook({});
    EXPECT_EQ(d.pc.ReadHostFile('C', "OLD.TXT"), "the host's new file");
    EXPECT_EQ(d.pc.ReadHostFile('C', "SRC.TXT"), "new contents");
    EXPECT_EQ(Names(d.pc.HostDir('C')), (std::set<std::string>{"OLD.TXT", "SRC.TXT"}));
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.back().find("C:\\OLD.TXT: NOT REPLACED: CHANGED SINCE IT WAS LISTED"), std::string::npos)
        << rows.back();
  }
}

// A move across host file systems whose source is cut short while it is
// copied: found out before the copy takes the destination's place.
TEST(MoveOneTracked, ASourceThatChangesWhileItIsCopiedIsNotMovedAndTheOldDestinationStays) {
  TwoDrives t("/dev/shm");
  if (t.two.Path().empty()) GTEST_SKIP() << "no second file system to move to";
  Config().SkipSameFiles = 0;
  // Three blocks, 3,145,728 bytes, so that the copy needs more than one write. The source is cut
  // to 100 bytes at the second, when the first block already belongs to the copy, and the two can
  // no longer agree.
  const std::string big(3 * kTransferBlock, 's');
  for (bool oldDest : {true, false}) {
    SCOPED_TRACE(oldDest ? "over an old file" : "to a new name");
    // Written again in each round, as the round before left only 100 bytes of it.
    t.pc.WriteHostFile('C', "BIG.DAT", big);
    if (oldDest) t.pc.WriteHostFile('D', "BIG.DAT", "older");
    std::vector<std::string> rows;
    pc::headless::SetWaitHook([&] {
      rows.push_back(t.pc.Row(kit::ScreenHeight() - 1) + "|" + t.pc.Row(kit::ScreenHeight()));
      t.pc.Key(kEnter);
      return true;
    });
    pc::hostcall::Reset();
    pc::hostcall::RunAt(pc::hostcall::Kind::Write, 2,
                        [&] { ASSERT_EQ(truncate(t.pc.HostPath('C', "BIG.DAT").c_str(), 100), 0); });
    bool moved = true;
    MoveOneTracked("C:\\BIG.DAT", "D:\\BIG.DAT", false, moved);
    pc::hostcall::Reset();
    pc::headless::SetWaitHook({});
    EXPECT_FALSE(moved);
    EXPECT_EQ(t.pc.ReadHostFile('C', "BIG.DAT"), big.substr(0, 100));
    if (oldDest) {
      EXPECT_EQ(t.pc.ReadHostFile('D', "BIG.DAT"), "older");
      EXPECT_EQ(Names(t.two.Path()), (std::set<std::string>{"BIG.DAT"}));
    } else {
      EXPECT_TRUE(Names(t.two.Path()).empty());
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.back().find("CHANGED WHILE IT WAS COPIED: NOT MOVED"), std::string::npos) << rows.back();
    // The first round leaves "older" on D:, which has to go before the round that moves to a new
    // name. After the second round nothing is there, and removing nothing is no error.
    std::filesystem::remove(t.pc.HostPath('D', "BIG.DAT"));
  }
}

// A disk that fails the one call that does the work: each operation says
// so in the words of that failure.
TEST(FileOperations, AFailingDiskIsAWriteFaultNotAccessDenied) {
  using pc::hostcall::Kind;
  struct Case {
    const char* what;
    Kind kind;
    std::function<void()> op;
    const char* shown;
  };
  // Each operation is paired with the host call its success hangs on, and that call fails the
  // first time it is made. Sync and rename give the same words for a copy over a file, because in
  // both cases the old file was not replaced.
  const Case cases[] = {
      {"delete", Kind::Unlink,
       [] {
         bool deleted = false;
         DeleteOneFile("C:\\SRC.TXT", false, deleted);
       },
       "C:\\SRC.TXT: CANNOT BE DELETED: WRITE FAULT"},
      {"move", Kind::Rename,
       [] {
         bool moved = false;
         MoveOneTracked("C:\\SRC.TXT", "C:\\NEW.TXT", false, moved);
       },
       "C:\\SRC.TXT: CANNOT BE MOVED: WRITE FAULT"},
      {"move over a file", Kind::Rename,
       [] {
         bool moved = false;
         MoveOneTracked("C:\\SRC.TXT", "C:\\OLD.TXT", false, moved);
       },
       "C:\\SRC.TXT: CANNOT BE MOVED: WRITE FAULT"},
      {"copy over a file", Kind::Rename, [] { TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\OLD.TXT", false); },
       "Unable to replace C:\\OLD.TXT: WRITE FAULT"},
      {"copy, failing sync", Kind::Sync, [] { TransferOneFile(kTransferCopy, "C:\\SRC.TXT", "C:\\OLD.TXT", false); },
       "Unable to replace C:\\OLD.TXT: WRITE FAULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyDrive d;
    Config().SkipSameFiles = 0;
    Watch watch(d.pc, {kEnter});
    pc::hostcall::Reset();
    pc::hostcall::FailAt(c.kind, 1, EIO);
    c.op();
    pc::hostcall::Reset();
    ASSERT_TRUE(watch.AllAnswered());
    EXPECT_NE(watch.rows[0].find(c.shown), std::string::npos) << watch.rows[0];
    // These checks hold for all the operations: after an error both files are as they were, and no
    // temporary copy remains beside them.
    EXPECT_EQ(d.pc.ReadHostFile('C', "SRC.TXT"), "new contents");
    EXPECT_EQ(d.pc.ReadHostFile('C', "OLD.TXT"), "old");
    EXPECT_EQ(Names(d.pc.HostDir('C')), (std::set<std::string>{"OLD.TXT", "SRC.TXT"}));
  }
}

}  // namespace
}  // namespace kvn::ovr

namespace kvn::ovr {
namespace {

using pc::hostcall::Kind;

const char* kBatchFiles[] = {"A.TXT", "B.TXT", "C.TXT"};

// The name is part of the contents, so files mixed up within a batch would be noticed. Each comes
// to 3009 bytes ("new A.TXT" is 9), far from the 3 of "old", and a partly written file equals
// neither.
std::string Contents(const char* name) { return std::string("new ") + name + std::string(3000, '+'); }

// Three files copied over old ones (C: to C:\OUT) and moved to another
// host file system (C: to D:), in one batch.
struct BatchFixture {
  TwoDrives t{"/dev/shm"};
  std::vector<bool> moved = std::vector<bool>(3, false);
  BatchFixture() {
    Config().SkipSameFiles = 0;
    t.pc.MakeHostDir('C', "OUT");
    for (const char* f : kBatchFiles) {
      t.pc.WriteHostFile('C', f, Contents(f));
      t.pc.WriteHostFile('C', std::string("OUT/") + f, "old");
    }
    // Messages are dismissed with Enter, however many come, so that a batch whose host calls fail
    // still runs to its end. The hook points to this fixture, which is why the destructor takes it
    // away.
    pc::headless::SetWaitHook([this] {
      t.pc.Key(kEnter);
      return true;
    });
  }
  ~BatchFixture() { pc::headless::SetWaitHook({}); }
};

void CopyAll() {
  // The last steps are done when this goes at the end of the function, so a caller finds finished
  // files, unless it holds a batch of its own: then they wait for that one.
  TransferBatch batch;
  for (const char* file : kBatchFiles)
    TransferOneFile(kTransferCopy, std::string("C:\\") + file, std::string("C:\\OUT\\") + file, false);
}

void MoveAll(BatchFixture& f) {
  TransferBatch batch;
  for (size_t i = 0; i < 3; ++i) {
    // An element of vector<bool> is not a real bool and cannot be passed by reference, hence the
    // local. It is stored before the batch ends, so true here says that the copy is complete, not
    // that the source is already gone.
    bool moved = false;
    MoveOneTracked(std::string("C:\\") + kBatchFiles[i], std::string("D:\\") + kBatchFiles[i], false, moved);
    f.moved[i] = moved;
  }
}

// A batch looks at its destination folder once, not at every call that
// names it; what another program does there meanwhile is still found where
// it matters: a file put under a name the batch is about to make is never
// replaced, and a folder taken away and made again gets the rest.
TEST(TransferBatch, AFolderAnotherProgramChangesMeanwhileLosesNothing) {
  struct Case {
    const char* what;
    std::function<void(testkit::TestPc&)> change;
    std::set<std::string> out;  // in C:\OUT afterwards
    const char* b;              // B.TXT there afterwards
  };
  // In the first case B.TXT appears only after the batch has started, and although no question is
  // asked it stays "theirs" and one message follows. In the second the finished A.TXT goes along
  // to KEPT, so the new OUT holds only B.TXT and C.TXT.
  const Case cases[] = {
      {"a file put under the next name",
       [](testkit::TestPc& pc) { pc.WriteHostFile('C', "OUT/B.TXT", "theirs"); },
       {"A.TXT", "B.TXT", "C.TXT"},
       "theirs"},
      {"the folder renamed away and made again",
       [](testkit::TestPc& pc) {
         ASSERT_EQ(rename(pc.HostPath('C', "OUT").c_str(), pc.HostPath('C', "KEPT").c_str()), 0);
         pc.MakeHostDir('C', "OUT");
       },
       {"B.TXT", "C.TXT"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    Config().SkipSameFiles = 0;
    pc.MakeHostDir('C', "OUT");
    for (const char* f : kBatchFiles) pc.WriteHostFile('C', f, Contents(f));
    unsigned waits = 0;
    pc::headless::SetWaitHook([&] {
      ++waits;
      pc.Key(kEnter);
      return true;
    });
    {
      TransferBatch batch;
      TransferOneFile(kTransferCopy, "C:\\A.TXT", "C:\\OUT\\A.TXT", false);
      // Has to come after the first copy, when the batch already knows the folder; before it, the
      // change would simply be part of what the batch finds.
      c.change(pc);
      TransferOneFile(kTransferCopy, "C:\\B.TXT", "C:\\OUT\\B.TXT", false);
      TransferOneFile(kTransferCopy, "C:\\C.TXT", "C:\\OUT\\C.TXT", false);
    }
    pc::headless::SetWaitHook({});
    EXPECT_EQ(Names(pc.HostPath('C', "OUT")), c.out);
    if (c.b) {
      EXPECT_EQ(pc.ReadHostFile('C', "OUT/B.TXT"), c.b);
      EXPECT_EQ(waits, 1u) << "the copy over their file was not reported";
    } else {
      EXPECT_EQ(pc.ReadHostFile('C', "OUT/B.TXT"), Contents("B.TXT"));
      EXPECT_EQ(pc.ReadHostFile('C', "KEPT/A.TXT"), Contents("A.TXT"));
    }
    EXPECT_EQ(pc.ReadHostFile('C', "OUT/C.TXT"), Contents("C.TXT"));
  }
  pc::headless::SetWaitHook({});
}

// A copy to a new name puts it there by the one rename that makes only a
// new name: what another program puts under that name just before it, a
// file or a folder, is never replaced, and the copy says so; nothing of
// the copy is left.
TEST(TransferOneFile, ANameAnotherProgramTakesJustBeforeTheSwitchIsNotReplaced) {
  struct Case {
    const char* what;
    bool folder;  // they make a folder of that name, else a file
    bool batch;
  };
  const Case cases[] = {
      {"their file", false, false},
      {"their folder", true, false},
      {"their file, in a batch", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.MakeHostDir('C', "OUT");
    pc.WriteHostFile('C', "A.TXT", "ours");
    std::vector<std::string> rows;
    pc::headless::SetWaitHook([&] {
      rows.push_back(pc.Row(kit::ScreenHeight() - 1) + "|" + pc.Row(kit::ScreenHeight()));
      pc.Key(kEnter);
      return true;
    });
    pc::hostcall::Reset();
    pc::hostcall::RunAt(pc::hostcall::Kind::Rename, 1, [&] {
      if (c.folder) {
        pc.MakeHostDir('C', "OUT/A.TXT");
      } else {
        pc.WriteHostFile('C', "OUT/A.TXT", "theirs");
      }
    });
    // The inner block ends the batch while the action at the first rename is still armed. Were the
    // batch to end after the reset below, the switch could go through with nobody taking the name.
    if (c.batch) {
      TransferBatch batch;
      TransferOneFile(kTransferCopy, "C:\\A.TXT", "C:\\OUT\\A.TXT", false);
    } else {
      TransferOneFile(kTransferCopy, "C:\\A.TXT", "C:\\OUT\\A.TXT", false);
    }
    pc::hostcall::Reset();
    pc::headless::SetWaitHook({});
    EXPECT_EQ(Names(pc.HostPath('C', "OUT")), std::set<std::string>{"A.TXT"});
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(pc.HostPath('C', "OUT/A.TXT")));
    } else {
      EXPECT_EQ(pc.ReadHostFile('C', "OUT/A.TXT"), "theirs");
    }
    EXPECT_EQ(pc.ReadHostFile('C', "A.TXT"), "ours");
    // One message and no more: the refusal is reported once, in a batch as well as outside one.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("OUT\\A.TXT: NOT REPLACED"), std::string::npos) << rows[0];
  }
}

// The order of a batch's last steps: every copy's data on the disk before
// the first switch, and for the moves every name on the disk before the
// first source goes; nothing of it before the batch ends.
TEST(TransferBatch, SyncsEveryCopyBeforeTheFirstSwitchAndEveryMoveBeforeTheFirstSourceGoes) {
  if (testkit::TempDir("/dev/shm").Path().empty()) GTEST_SKIP() << "no second file system to move to";
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "moves" : "copies over old files");
    BatchFixture f;
    pc::hostcall::Reset();
    // A value no count reaches: if no rename or no deletion takes place at all, the comparison
    // fails instead of passing by chance.
    unsigned syncsAtSwitch = ~0u, syncsAtDelete = ~0u;
    pc::hostcall::RunAt(Kind::Rename, 1, [&] { syncsAtSwitch = pc::hostcall::Calls(Kind::Sync); });
    pc::hostcall::RunAt(Kind::Unlink, 1, [&] { syncsAtDelete = pc::hostcall::Calls(Kind::Sync); });
    {
      // CopyAll and MoveAll open a batch of their own, which ends inside this one. The two zeros
      // below show that the inner end does not set off the last steps.
      TransferBatch outer;  // the steps wait for the outermost batch
      move ? MoveAll(f) : CopyAll();
      EXPECT_EQ(pc::hostcall::Calls(Kind::Rename), 0u);
      EXPECT_EQ(pc::hostcall::Calls(Kind::Sync), 0u);
    }
    EXPECT_EQ(syncsAtSwitch, 3u) << "the switches began before every copy was on the disk";
    if (move) {
      // Three syncs for the data of the copies and one for the folder on D: that now holds their
      // names. If a source went after only three, a power cut could take the new name as well as
      // the old.
      EXPECT_EQ(syncsAtDelete, 4u) << "a source went before the copies' folder was on the disk";
      EXPECT_EQ(f.moved, std::vector<bool>(3, true));
    }
    EXPECT_EQ(pc::hostcall::Calls(Kind::Sync), move ? 4u : 3u);
    pc::hostcall::Reset();
  }
}

TEST(TransferBatch, CopiesOverOldFilesLeaveEachTheOldFileOrTheNewOneAtEveryHostCall) {
  testkit::RunAtEveryCall<BatchFixture>({
      .name = "a batch of three copies over old files",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::Rename, Kind::Unlink},
      .op = [](BatchFixture&) { CopyAll(); },
      .check =
          [](BatchFixture& f, const testkit::Trial& t) {
            // Each file is judged on its own, so a trial that stops the batch midway may leave
            // A.TXT new and C.TXT old. What is never accepted is a missing or partly written file,
            // or a changed source.
            for (const char* file : kBatchFiles) {
              const std::string now = f.t.pc.ReadHostFile('C', std::string("OUT/") + file);
              EXPECT_TRUE(now == "old" || now == Contents(file)) << file << ": " << now;
              // With nothing armed the batch has to succeed, and "old" is no longer good enough;
              // otherwise a batch that did nothing would pass.
              if (!t.armed) {
                EXPECT_EQ(now, Contents(file)) << file;
              }
              EXPECT_EQ(f.t.pc.ReadHostFile('C', file), Contents(file));
            }
          },
  });
}

TEST(TransferBatch, MovesToAnotherFileSystemLeaveEachFileSomewhereAtEveryHostCall) {
  if (testkit::TempDir("/dev/shm").Path().empty()) GTEST_SKIP() << "no second file system to move to";
  testkit::RunAtEveryCall<BatchFixture>({
      .name = "a batch of three moves to another file system",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::Rename, Kind::Unlink},
      .op = [](BatchFixture& f) { MoveAll(f); },
      .check =
          [](BatchFixture& f, const testkit::Trial& t) {
            for (const char* file : kBatchFiles) {
              const bool source = std::filesystem::exists(f.t.pc.HostPath('C', file));
              const bool copy = std::filesystem::exists(f.t.pc.HostPath('D', file));
              // Both may be there, when the copy is complete and the source not yet deleted. That
              // is harmless to the user, whereas neither would be a lost file, and each one that
              // exists must be whole.
              EXPECT_TRUE(source || copy) << file << ": neither the source nor its copy";
              if (source) {
                EXPECT_EQ(f.t.pc.ReadHostFile('C', file), Contents(file));
              }
              if (copy) {
                EXPECT_EQ(f.t.pc.ReadHostFile('D', file), Contents(file));
              }
              // Without a disturbance the source must be gone, and since one of the two has to
              // exist, this also demands the copy on D:.
              if (!t.armed) {
                EXPECT_FALSE(source) << file;
              }
            }
          },
  });
}

}  // namespace
}  // namespace kvn::ovr
