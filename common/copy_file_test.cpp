#include "common/copy_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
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
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/machine/host_calls.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

// DOS stamps count seconds in steps of two, so an even second comes back unchanged.
const uint32_t kStamp = pc::PackDosTime({2024, 12, 24, 10, 30, 0});

// Files the program makes get lower-case host names; files it replaces keep
// theirs.

// Sets a file's stamp and attributes through DOS.
void Stamp(const char* name, uint32_t stamp, uint8_t attr) {
  uint16_t h = 0;
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with a
  // file that is not prepared.
  ASSERT_EQ(pc::OpenFile(name, pc::kOpenRead, h), 0) << name;
  ASSERT_EQ(pc::SetFileTime(h, stamp), 0);
  pc::CloseFile(h);
  // Attributes are set last, once the stamp is in place and the handle is closed.
  ASSERT_EQ(pc::SetFileAttr(name, attr), 0);
}

uint32_t StampOf(const char* name) {
  uint16_t h = 0;
  uint32_t stamp = 0;
  // 0 stands for a file that cannot be opened; it differs from kStamp, so the comparison still
  // fails.
  if (pc::OpenFile(name, pc::kOpenRead, h) != 0) return 0;
  pc::GetFileTime(h, stamp);
  pc::CloseFile(h);
  return stamp;
}

uint8_t AttrOf(const char* name) {
  // FFh is no attribute value expected here, so it shows up if the call stores nothing.
  uint8_t attr = 0xFF;
  pc::GetFileAttr(name, attr);
  return attr;
}

// Lists the folder's direct entries, subfolders included, by their host names. Comparing the whole
// set reveals a leftover temporary file as well as a missing one.
std::set<std::string> HostNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

uint16_t Copy(const char* from, const char* to, size_t block = 4096, CopyProgress progress = {}) {
  // The buffer's size is the block size of the copy. `known` keeps its default, so CopyFile looks
  // up the source's attributes and the destination itself.
  std::vector<uint8_t> buffer(block);
  return CopyFile(from, to, buffer, progress);
}

TEST(CopyFile, KeepsContentsStampAndAttributesAndShowsOneMarkPerBlock) {
  struct Case {
    const char* what;
    size_t bytes;
    uint8_t attr;
    uint8_t lastMark;  // 0: none shown
  };
  // The mark is FEh on even passes and DBh on odd ones, counted from 0. With blocks of 5120, 10241
  // bytes take passes 0, 1 and 2 and end on FEh. For 10240 bytes pass 2 finds nothing left and
  // stops before drawing, so DBh from pass 1 stays; an empty file stops in pass 0 without a mark.
  const Case cases[] = {
      {"empty", 0, 0x20, 0},
      {"one block exactly", 5120, 0x20, 0xFE},
      {"two blocks and a bit", 10241, 0x20, 0xFE},
      {"two blocks", 10240, 0x00, 0xDB},
      {"read-only", 300, 0x21, 0xFE},
      {"hidden and system", 300, 0x26, 0xFE},
  };
  for (const Case& c : cases) {
    testkit::TestPc pc;
    std::string data(c.bytes, '\0');
    // The step of 31 is odd, so any 256 bytes in a row hold every byte value, zeros and control
    // characters included.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 + 7);
    pc.WriteHostFile('C', "SRC.DAT", data);
    Stamp("C:\\SRC.DAT", kStamp, c.attr);
    const int h = kit::ScreenHeight();
    // Puts a known blank in the mark's cell, so that a copy without a mark can be told apart.
    kit::FillCells(h, 1, 1, ' ', 0x07);
    EXPECT_EQ(Copy("C:\\SRC.DAT", "C:\\DST.DAT", kPromptCopyBlock, {.show = true, .col = 1, .row = h, .attr = 0x0F}),
              kCopied)
        << c.what;
    // Compared as a bool, which keeps a failure from printing thousands of bytes.
    EXPECT_TRUE(pc.ReadHostFile('C', "dst.dat") == data) << c.what;
    EXPECT_EQ(StampOf("C:\\DST.DAT"), kStamp) << c.what;
    EXPECT_EQ(AttrOf("C:\\DST.DAT"), c.attr) << c.what;
    EXPECT_EQ(pc.Char(h, 1), c.lastMark ? c.lastMark : ' ') << c.what;
    // The copy is written under a temporary name first; that name must be gone.
    EXPECT_EQ(HostNames(pc.HostDir('C')), (std::set<std::string>{"SRC.DAT", "dst.dat"})) << c.what;
    EXPECT_EQ(pc::DosError(), 0) << c.what;
  }
}

TEST(CopyFile, OverwritesAnOldFileAndKeepsItsPlaceInTheFolder) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SRC.TXT", "new contents");
  // Longer than the source, so an overwrite in place without truncation would leave a tail behind.
  pc.WriteHostFile('C', "DST.TXT", "the old file, longer than the new one");
  chmod(pc.HostPath('C', "DST.TXT").c_str(), 0640);
  EXPECT_EQ(Copy("C:\\SRC.TXT", "C:\\DST.TXT"), kCopied);
  EXPECT_EQ(pc.ReadHostFile('C', "DST.TXT"), "new contents");
  struct stat st;
  ASSERT_EQ(stat(pc.HostPath('C', "DST.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the user's group bits stay
  // Onto itself: the file stays whole.
  EXPECT_EQ(Copy("C:\\SRC.TXT", "C:\\.\\SRC.TXT"), kCopied);
  EXPECT_EQ(pc.ReadHostFile('C', "SRC.TXT"), "new contents");
}

// A private file stays private: a new copy is no more open to others than
// its source; a copy over an old file keeps the old file's own permissions.
TEST(CopyFile, APrivateFileStaysPrivate) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SECRET.TXT", "private");
  chmod(pc.HostPath('C', "SECRET.TXT").c_str(), 0600);
  auto mode = [&](const char* name) {
    struct stat st;
    // EXPECT rather than ASSERT: ASSERT returns without a value, which a lambda returning the mode
    // cannot do.
    EXPECT_EQ(stat(pc.HostPath('C', name).c_str(), &st), 0);
    return st.st_mode & 0777;
  };
  EXPECT_EQ(Copy("C:\\SECRET.TXT", "C:\\COPY.TXT"), kCopied);
  EXPECT_EQ(mode("copy.txt"), 0600u);  // files the PC makes are lower case
  // The destination exists this time, so its own 0640 must win over the source's 0600.
  pc.WriteHostFile('C', "SHARED.TXT", "old");
  chmod(pc.HostPath('C', "SHARED.TXT").c_str(), 0640);
  EXPECT_EQ(Copy("C:\\SECRET.TXT", "C:\\SHARED.TXT"), kCopied);
  EXPECT_EQ(mode("SHARED.TXT"), 0640u);
}

// The state the copy starts from is what the source's open saw, its date
// and permissions are taken from what the opens saw, and the state after
// the copy is looked at once: a source written to, given other
// permissions or another date while it is copied is not copied at all.
TEST(CopyFile, ASourceChangedInAnyWayWhileItIsCopiedIsNotCopied) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"written to",
       [](const std::string& p) {
         std::FILE* f = std::fopen(p.c_str(), "a");
         std::fputs("more", f);
         std::fclose(f);
       }},
      {"made private", [](const std::string& p) { chmod(p.c_str(), 0600); }},
      {"given another date",
       [](const std::string& p) {
         struct timespec t[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
         utimensat(AT_FDCWD, p.c_str(), t, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc;
    pc.WriteHostFile('C', "SRC.TXT", std::string(10000, 's'));
    chmod(pc.HostPath('C', "SRC.TXT").c_str(), 0644);
    const std::string path = pc.HostPath('C', "SRC.TXT");
    pc::hostcall::Reset();
    pc::hostcall::RunAt(pc::hostcall::Kind::CopyRange, 1, [&] { c.change(path); });
    EXPECT_EQ(Copy("C:\\SRC.TXT", "C:\\DST.TXT"), kCopySourceChanged);
    pc::hostcall::Reset();
    EXPECT_EQ(HostNames(pc.HostDir('C')), std::set<std::string>{"SRC.TXT"});
  }
  // Unchanged, the copy has the source's date and permissions.
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SRC.TXT", "data");
  chmod(pc.HostPath('C', "SRC.TXT").c_str(), 0604);
  Stamp("C:\\SRC.TXT", kStamp, pc::FileAttr::kArchive);
  EXPECT_EQ(Copy("C:\\SRC.TXT", "C:\\DST.TXT"), kCopied);
  EXPECT_EQ(StampOf("C:\\DST.TXT"), kStamp);
  struct stat st;
  ASSERT_EQ(stat(pc.HostPath('C', "dst.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(CopyFile, RefusesWhatCannotBeReadOrReplacedAndChangesNothing) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SRC.TXT", "source");
  pc.WriteHostFile('C', "RO.TXT", "read-only old");
  pc.MakeHostDir('C', "DIR");
  ASSERT_EQ(pc::SetFileAttr("C:\\RO.TXT", pc::FileAttr::kReadOnly), 0);
  struct Case {
    const char* from;
    const char* to;
    uint16_t result;
  };
  // Sources fail first: a directory has attributes but cannot be opened as a file. Among the
  // destinations, *.TXT is turned down for its wildcard before any file is created, and NODIR has
  // no place for the new file.
  const Case cases[] = {
      {"C:\\NONE.TXT", "C:\\NEW.TXT", kCopySourceFailed}, {"C:\\DIR", "C:\\NEW.TXT", kCopySourceFailed},
      {"Q:\\SRC.TXT", "C:\\NEW.TXT", kCopySourceFailed},  {"C:\\SRC.TXT", "C:\\RO.TXT", kCopyCreateFailed},
      {"C:\\SRC.TXT", "C:\\DIR", kCopyCreateFailed},      {"C:\\SRC.TXT", "C:\\NODIR\\NEW.TXT", kCopyCreateFailed},
      {"C:\\SRC.TXT", "Q:\\NEW.TXT", kCopyCreateFailed},  {"C:\\SRC.TXT", "C:\\*.TXT", kCopyCreateFailed},
      {"C:\\SRC.TXT", "C:\\NUL", kCopyCreateFailed},      {"C:\\SRC.TXT", "C:\\PRN", kCopyCreateFailed},
  };
  const std::set<std::string> before = HostNames(pc.HostDir('C'));
  for (const Case& c : cases) {
    // An error is left pending before each copy; CopyFile notes it at the start and puts it back
    // on every way out.
    pc::SetDosError(pc::kInvalidData);
    EXPECT_EQ(Copy(c.from, c.to), c.result) << c.from << " -> " << c.to;
    EXPECT_EQ(pc::DosError(), pc::kInvalidData) << "the caller's pending error stays";
    EXPECT_EQ(HostNames(pc.HostDir('C')), before) << c.to;
    // A copy onto a directory must not end up as a file inside it.
    EXPECT_TRUE(HostNames(pc.HostPath('C', "DIR")).empty()) << c.to;
  }
  EXPECT_EQ(pc.ReadHostFile('C', "RO.TXT"), "read-only old");
}

// The copy with a file size limit standing for a full disk. `killed`: the
// limit's signal ends the program mid-copy instead of the write coming short.
void CopyIntoFullDisk(bool killed) {
  // Ignoring SIGXFSZ makes a write past the limit come short or fail, as on a full disk; the
  // default action kills the process.
  signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
  // With blocks of 4096 the first four make 16384 bytes and fit; the fifth would reach 20480 and
  // crosses the limit of 20000.
  struct rlimit lim = {20000, 20000};
  setrlimit(RLIMIT_FSIZE, &lim);
  uint16_t result = Copy("C:\\BIG.DAT", "C:\\OLD.DAT", 4096);
  // Results run from 0 to 7 and so fit into an exit code unchanged.
  exit(result);
}

TEST(CopyFile, AFullDiskOrAKilledCopyLeavesTheOldDestinationAsItWas) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "BIG.DAT", std::string(100000, 'n'));
  const std::string old = "the user's old file\n";
  pc.WriteHostFile('C', "OLD.DAT", old);
  Stamp("C:\\OLD.DAT", kStamp, pc::FileAttr::kArchive);

  // EXPECT_EXIT runs the copy in a child process, so neither the limit nor the signal setting
  // reaches the tests that follow. The empty pattern accepts any error output.
  EXPECT_EXIT(CopyIntoFullDisk(false), ::testing::ExitedWithCode(kCopyWriteFailed), "");
  EXPECT_EQ(pc.ReadHostFile('C', "OLD.DAT"), old);
  EXPECT_EQ(StampOf("C:\\OLD.DAT"), kStamp);
  // A copy that fails but lives on deletes its new file.
  EXPECT_EQ(HostNames(pc.HostDir('C')), (std::set<std::string>{"BIG.DAT", "OLD.DAT"}));

  EXPECT_EXIT(CopyIntoFullDisk(true), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(pc.ReadHostFile('C', "OLD.DAT"), old);
  EXPECT_EQ(StampOf("C:\\OLD.DAT"), kStamp);
  // What the killed copy had written is under a name of its own.
  for (const std::string& name : HostNames(pc.HostDir('C'))) {
    if (name != "BIG.DAT" && name != "OLD.DAT") {
      EXPECT_EQ(name.substr(0, 3), "~kv");
    }
  }
}

// Root's capabilities that pass over file permissions, in the effective set
// or out of it (they stay permitted, so they can come back).
bool PermissionBypass(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    __user_cap_data_struct& d = data[cap / 32];
    const uint32_t bit = 1u << (cap % 32);
    d.effective = on ? d.effective | (bit & d.permitted) : d.effective & ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

// As an ordinary user: a source the user may not read, a folder the user
// may not write. Root runs it without the capabilities that pass over
// permissions, so the files' own modes decide as for their owner, wherever
// the test's folder lies (a tree in /root, mode 700, is out of every other
// user's reach).
void CopyAsOrdinaryUser(const char* from, const char* to) {
  const bool root = geteuid() == 0;
  if (root && !PermissionBypass(false)) exit(100);
  const int result = Copy(from, to);
  if (root && !PermissionBypass(true)) exit(101);
  exit(result);
}

TEST(CopyFile, ReportsWhatTheHostForbids) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SECRET.TXT", "secret");
  pc.WriteHostFile('C', "SRC.TXT", "source");
  pc.MakeHostDir('C', "LOCKED");
  pc.WriteHostFile('C', "LOCKED/OLD.TXT", "old");
  chmod(pc.HostPath('C', "SECRET.TXT").c_str(), 0);
  chmod(pc.HostPath('C', "SRC.TXT").c_str(), 0644);
  chmod(pc.HostPath('C', "LOCKED").c_str(), 0555);
  EXPECT_EXIT(CopyAsOrdinaryUser("C:\\SECRET.TXT", "C:\\NEW.TXT"), ::testing::ExitedWithCode(kCopySourceFailed), "");
  EXPECT_EXIT(CopyAsOrdinaryUser("C:\\SRC.TXT", "C:\\LOCKED\\OLD.TXT"), ::testing::ExitedWithCode(kCopyCreateFailed),
              "");
  EXPECT_EQ(pc.ReadHostFile('C', "LOCKED/OLD.TXT"), "old");
  EXPECT_EQ(HostNames(pc.HostPath('C', "LOCKED")), (std::set<std::string>{"OLD.TXT"}));
  chmod(pc.HostPath('C', "LOCKED").c_str(), 0755);
}

TEST(CopyResultText, NamesTheFileOfEachResult) {
  // The length is spelled out because the text begins with a zero byte, where a plain C string
  // would end.
  const std::string arrow("\0\xC4\x10\0", 4);
  EXPECT_EQ(CopyResultText(kCopied, "A", "B"), "");
  EXPECT_EQ(CopyResultText(kCopySourceFailed, "A", "B"), "Unable to open A");
  EXPECT_EQ(CopyResultText(kCopyCreateFailed, "A", "B"), "Unable to open destination B");
  EXPECT_EQ(CopyResultText(kCopyReadFailed, "A", "B"), "Error reading A");
  EXPECT_EQ(CopyResultText(kCopyWriteFailed, "A", "B"), "Error writing B");
  EXPECT_EQ(CopyResultText(kCopyStampRead, "A", "B"), "Error copying A" + arrow + "B");
  EXPECT_EQ(CopyResultText(kCopyStampSet, "A", "B"), "Error copying A" + arrow + "B");
  EXPECT_EQ(CopyResultText(kCopyCloseFailed, "A", "B"), "Error closing B");
}

// The two bottom rows (text and attributes) at every wait for input; each
// wait is answered with the next key.
struct BottomRows {
  // One entry per wait, the upper and the lower row joined by a bar; the number of entries is the
  // number of waits.
  std::vector<std::string> texts, attrs;
};
PromptedCopy PromptedAndLook(testkit::TestPc& pc, const char* from, const char* to, bool ask,
                             std::vector<uint16_t> keys, BottomRows& seen) {
  size_t next = 0;
  const int h = kit::ScreenHeight();
  pc::headless::SetWaitHook([&] {
    // Recorded before the check for keys, so a wait that nobody answers is counted too.
    seen.texts.push_back(pc.Row(h - 1) + "|" + pc.Row(h));
    seen.attrs.push_back(pc.Attrs(h - 1, 1, 3) + "|" + pc.Attrs(h, 1, 3));
    if (next >= keys.size()) return false;
    pc.Key(keys[next++]);
    return true;
  });
  PromptedCopy result = CopyFileWithPrompt(from, to, ask);
  // The hook holds references to `next`, `keys` and `h`, which end with this function.
  pc::headless::SetWaitHook(nullptr);
  return result;
}

std::string Trimmed(const std::string& row) {
  // A row of nothing but blanks gives an empty string, so two joined rows are empty only if both
  // are blank.
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? "" : row.substr(0, end + 1);
}

TEST(CopyFileWithPrompt, AsksBeforeOverwritingAndTakesTheAnswer) {
  testkit::TestPc pc;
  const int h = kit::ScreenHeight();
  pc.WriteHostFile('C', "SRC.TXT", "new");
  pc.WriteHostFile('C', "DST.TXT", "old");
  struct Case {
    uint16_t key;
    PromptedCopy result;
    const char* after;
  };
  // The order matters: n and Esc leave the old contents for the next case, while y overwrites them
  // and has to come last.
  const Case cases[] = {
      {testkit::KeyFor('n'), PromptedCopy::Skipped, "old"},
      {kit::key::kEsc, PromptedCopy::Escaped, "old"},
      {testkit::KeyFor('y'), PromptedCopy::Copied, "new"},
  };
  for (const Case& c : cases) {
    BottomRows seen;
    // One key is enough even for y, since a copy that succeeds does not wait again.
    EXPECT_EQ(PromptedAndLook(pc, "C:\\SRC.TXT", "C:\\DST.TXT", true, {c.key}, seen), c.result);
    EXPECT_EQ(pc.ReadHostFile('C', "DST.TXT"), c.after);
    ASSERT_FALSE(seen.texts.empty());
    // Both files described, the destination with " * " after it.
    EXPECT_EQ(seen.texts[0].substr(0, 12), "SRC     .TXT");
    EXPECT_NE(seen.texts[0].find("|DST     .TXT"), std::string::npos);
    EXPECT_NE(seen.texts[0].find(" * "), std::string::npos);
    EXPECT_EQ(seen.attrs[0], "0E 0E 0E|4F 4F 4F");
    EXPECT_EQ(Trimmed(pc.Row(h - 1)) + Trimmed(pc.Row(h)), "");
  }
  // Without the question the copy goes ahead.
  pc.WriteHostFile('C', "SRC.TXT", "newer");
  BottomRows seen;
  EXPECT_EQ(PromptedAndLook(pc, "C:\\SRC.TXT", "C:\\DST.TXT", false, {}, seen), PromptedCopy::Copied);
  EXPECT_EQ(pc.ReadHostFile('C', "DST.TXT"), "newer");
  EXPECT_TRUE(seen.texts.empty());
}

TEST(CopyFileWithPrompt, SkipsOneFileAndUndecidableNamesWithoutAWord) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "SRC.TXT", "one");
  pc.MakeHostDir('C', "SUB");
  // From inside SUB, ..\SRC.TXT is the source under another name.
  ASSERT_EQ(pc::ChangeDir("C:\\SUB"), 0);
  // The second name lies in a folder that does not exist. SameFile reports an error for it, and
  // CopyFileWithPrompt skips the copy just as it does for one and the same file.
  for (const char* dest : {"..\\SRC.TXT", "C:\\NODIR\\SRC.TXT"}) {
    BottomRows seen;
    EXPECT_EQ(PromptedAndLook(pc, "C:\\SRC.TXT", dest, false, {}, seen), PromptedCopy::Skipped) << dest;
    // No wait at all means that neither a question nor a failure message came up.
    EXPECT_TRUE(seen.texts.empty()) << dest;
  }
  EXPECT_EQ(pc.ReadHostFile('C', "SRC.TXT"), "one");
}

TEST(CopyFileWithPrompt, ShowsAFailureCentredAndWaitsForAKey) {
  testkit::TestPc pc;
  const int h = kit::ScreenHeight();
  pc.WriteHostFile('C', "SRC.TXT", "new");
  pc.WriteHostFile('C', "RO.TXT", "old");
  ASSERT_EQ(pc::SetFileAttr("C:\\RO.TXT", pc::FileAttr::kReadOnly), 0);
  BottomRows seen;
  // The y answers the overwrite question, which is asked for a read-only file too; CopyFile then
  // refuses it, and the x ends the wait under the message.
  EXPECT_EQ(PromptedAndLook(pc, "C:\\SRC.TXT", "C:\\RO.TXT", true, {testkit::KeyFor('y'), testkit::KeyFor('x')}, seen),
            PromptedCopy::Failed);
  ASSERT_EQ(seen.texts.size(), 2u);
  const std::string message = "Unable to open destination C:\\RO.TXT";
  // The message has 27 + 9 = 36 characters, which leaves (80 - 36) / 2 = 22 blanks before it.
  const std::string expected = std::string((80 - message.size()) / 2, ' ') + message;
  EXPECT_EQ(Trimmed(seen.texts[1].substr(0, seen.texts[1].find('|'))), expected);
  EXPECT_NE(seen.texts[1].find("<press key or mouse>"), std::string::npos);
  // The text begins further right, so these cells show that the colour covers the padding as well.
  EXPECT_EQ(seen.attrs[1], "4F 4F 4F|E1 E1 E1");
  EXPECT_EQ(pc.ReadHostFile('C', "RO.TXT"), "old");
  EXPECT_EQ(Trimmed(pc.Row(h - 1)) + Trimmed(pc.Row(h)), "");
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

}  // namespace
}  // namespace common

namespace common {
namespace {

using pc::hostcall::Kind;

struct CopyFixture {
  testkit::TestPc pc;
  uint16_t result = 0xFFFF, cause = 0;
  CopyFixture() {
    pc.WriteHostFile('C', "SRC.DAT", std::string(3000, 'n'));
    pc.WriteHostFile('C', "Old.Dat", "the old file");
    Stamp("C:\\SRC.DAT", kStamp, pc::FileAttr::kArchive);
  }
};

bool IsTemp(const std::string& name) { return name.size() == 12 && name.starts_with("~kv") && name.ends_with(".$$$"); }

// Over an old file and to a new name: at every host call, failed there or
// ended there, the source stays, the destination is the old file or the
// new one whole under its own spelling, and a failure says so with the
// words of its cause.
TEST(CopyFile, AtEveryHostCallTheDestinationIsTheOldFileOrTheCopyWhole) {
  for (const char* dest : {"C:\\OLD.DAT", "C:\\NEW.DAT"}) {
    const bool over = std::string(dest) == "C:\\OLD.DAT";
    const std::string host = over ? "Old.Dat" : "new.dat";
    testkit::RunAtEveryCall<CopyFixture>({
        .name = over ? "copy over an old file" : "copy to a new name",
        .kinds = {Kind::Create, Kind::Write, Kind::SetTime, Kind::Chmod, Kind::SetXattr, Kind::Sync, Kind::Rename,
                  Kind::Unlink},
        .errors = {EIO, ENOSPC},
        .op =
            [&](CopyFixture& f) {
              std::vector<uint8_t> buffer(1024);
              f.result = CopyFile("C:\\SRC.DAT", dest, buffer, {}, {}, {.dosError = &f.cause});
            },
        .check =
            [&](CopyFixture& f, const testkit::Trial& t) {
              EXPECT_EQ(f.pc.ReadHostFile('C', "SRC.DAT"), std::string(3000, 'n'));
              EXPECT_EQ(StampOf("C:\\SRC.DAT"), kStamp);
              const std::string now = f.pc.ReadHostFile('C', host);
              const bool copied = now == std::string(3000, 'n');
              const bool old = over ? now == "the old file" : !std::filesystem::exists(f.pc.HostPath('C', host));
              EXPECT_TRUE(copied || old) << now;
              for (const std::string& n : HostNames(f.pc.HostDir('C')))
                EXPECT_TRUE(n == "SRC.DAT" || n == "Old.Dat" || n == host ||
                            (IsTemp(n) && (t.killed || t.kind == Kind::Unlink)))
                    << n;
              if (t.killed) return;
              if (f.result == kCopied) {
                EXPECT_TRUE(copied);
                EXPECT_EQ(StampOf(dest), kStamp);
              } else {
                EXPECT_FALSE(copied);
                EXPECT_TRUE(t.armed);
                const uint16_t expected = t.error == EIO ? pc::kWriteFault : pc::kDiskFull;
                // A failing write of data is a full disk however it failed: it came short.
                if (t.kind != Kind::Write) {
                  EXPECT_EQ(f.cause, expected) << CopyResultText(f.result, "S", "D", f.cause);
                }
              }
            },
    });
  }
}

TEST(CopyResultText, SaysTheCauseOfTheFailure) {
  EXPECT_EQ(CopyResultText(kCopyWriteFailed, "A", "B", pc::kDiskFull), "Error writing B: DISK FULL");
  EXPECT_EQ(CopyResultText(kCopySwitchFailed, "A", "B", pc::kWriteFault), "Unable to replace B: WRITE FAULT");
  EXPECT_EQ(CopyResultText(kCopyCreateFailed, "A", "B", pc::kAccessDenied),
            "Unable to open destination B: ACCESS DENIED");
  EXPECT_EQ(CopyResultText(kCopySourceChanged, "A", "B"), "Not copied, changed while read: A");
}

}  // namespace
}  // namespace common
