/*
 * Drives the DOS handle calls by their DOS names and return codes, then looks at the host files
 * underneath through the fixture, stat or the stored attribute to see what really happened.
 * Handles live in one table for the whole process and the lowest free slot is handed out first, so
 * tests close what they open. Many calls are given an output preset to a wrong value, or a file
 * with known contents, to show what a refused call leaves behind. The full-disk and no-attribute
 * tests change limits or mounts of the process itself, so they run in a child and report through
 * its exit code.
 */
#include "pc/dos/files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/printer/printer.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// The attribute is compared as the text stored, so "0x26" means archive 0x20 + system 0x04 +
// hidden 0x02. A getxattr failure of whatever kind gives "(none)".
std::string XattrOf(const std::string& path) {
  char buf[64];
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  return n < 0 ? "(none)" : std::string(buf, size_t(n));
}

// Folds both ways a write can go wrong into one number: the DOS error if there is one, else 0xFFFF
// for a write that came up short. Comparing the result with 0 therefore checks the byte count too.
uint16_t Put(uint16_t h, std::string_view text) {
  uint32_t done = 0;
  uint16_t e = WriteFile(h, text.data(), uint32_t(text.size()), done);
  return e ? e : done == text.size() ? 0 : 0xFFFF;
}

TEST(Files, WritesReadsAndSeeksThroughHandles) {
  DosDrives pc;
  uint16_t h = 0;
  ASSERT_EQ(CreateFile("C:\\NEW.TXT", 0, h), 0);
  EXPECT_GE(h, 5) << "0 to 4 are the standard handles";
  ASSERT_EQ(Put(h, "hello world"), 0);
  uint32_t pos = 0;
  ASSERT_EQ(SeekFile(h, 6, kSeekStart, pos), 0);
  char buf[16] = {};
  uint32_t done = 0;
  // Asks for 16 bytes with 5 left after position 6. The read loop gets those 5, then nothing, and
  // ends without an error: a short count is how the end of the file is told.
  ASSERT_EQ(ReadFile(h, buf, sizeof buf, done), 0);
  EXPECT_EQ(std::string(buf, done), "world");
  // The length is 11, so 5 back from the end is 6, told as a position from the start.
  ASSERT_EQ(SeekFile(h, -5, kSeekEnd, pos), 0);
  EXPECT_EQ(pos, 6u);
  // With a count of 0 the buffer is not touched, so null will do; the file is truncated to the
  // current position, 6.
  ASSERT_EQ(WriteFile(h, nullptr, 0, done), 0) << "a write of nothing cuts the file here";
  uint16_t dup = 0;
  // Both slots now hold the same OpenFile, so closing the first only drops one reference. The
  // descriptor and its position live on until the duplicate is closed.
  ASSERT_EQ(DupHandle(h, dup), 0);
  EXPECT_EQ(CloseFile(h), 0);
  ASSERT_EQ(SeekFile(dup, 0, kSeekCurrent, pos), 0);
  EXPECT_EQ(pos, 6u) << "a duplicate shares the position";
  EXPECT_EQ(CloseFile(dup), 0);
  EXPECT_EQ(pc.Read('C', "new.txt"), "hello ") << "created in lower case";
}

// The host's own copy between two handles: from each position on, both
// positions moved on, short at the end; what it cannot do is error 1 with
// nothing moved, so the caller reads and writes instead.
TEST(Files, CopiesFileDataHostToHost) {
  DosDrives pc;
  pc.Write('C', "src.dat", "0123456789abcdef");
  uint16_t in = 0, out = 0, con = 0, ro = 0;
  ASSERT_EQ(OpenFile("C:\\SRC.DAT", kOpenRead, in), 0);
  ASSERT_EQ(CreateFile("C:\\DST.DAT", 0, out), 0);
  // Puts the target at position 1, so the copy has to start where the handle stands and not at the
  // beginning of the file.
  ASSERT_EQ(Put(out, "<"), 0);
  uint32_t pos = 0, done = 0;
  ASSERT_EQ(SeekFile(in, 4, kSeekStart, pos), 0);
  // Takes "456789" from position 4, leaving the source at 10 and the target at 7.
  ASSERT_EQ(CopyFileData(in, out, 6, done), 0);
  EXPECT_EQ(done, 6u);
  // Of the 100 bytes asked for, 16 - 10 = 6 are left.
  ASSERT_EQ(CopyFileData(in, out, 100, done), 0);
  EXPECT_EQ(done, 6u) << "short at the end of the source";
  // At the end of the source a copy of nothing is a success, not an error, so a caller must look
  // at the count to know when to stop.
  ASSERT_EQ(CopyFileData(in, out, 100, done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(SeekFile(out, 0, kSeekCurrent, pos), 0);
  // One byte written plus two copies of 6.
  EXPECT_EQ(pos, 13u);
  ASSERT_EQ(OpenFile("CON", kOpenReadWrite, con), 0);
  ASSERT_EQ(OpenFile("C:\\SRC.DAT", kOpenRead, ro), 0);
  // clang-format off
  const struct { uint16_t from, to; uint16_t error; const char* what; } kRefused[] = {
    {in,  con, kInvalidFunction, "to a device"},
    {con, out, kInvalidFunction, "from a device"},
    {in,  ro,  kInvalidFunction, "to a file open for reading"},
    {in,  99,  kInvalidHandle,   "to no handle"},
  };
  // clang-format on
  for (const auto& c : kRefused) {
    // Preset to a value no refused copy should leave, so that the 0 below shows the call cleared
    // it.
    done = 7;
    EXPECT_EQ(CopyFileData(c.from, c.to, 4, done), c.error) << c.what;
    EXPECT_EQ(done, 0u) << c.what;
  }
  for (uint16_t h : {in, out, con, ro}) CloseFile(h);
  // The target holds just what the accepted calls moved; the refused ones added nothing.
  EXPECT_EQ(pc.Read('C', "dst.dat"), "<456789abcdef");
}

TEST(Files, RefusesBadRequestsWithTheirDosCodes) {
  DosDrives pc;
  pc.Write('C', "a.txt", "keep");
  pc.MakeDir('C', "dir");
  // 3 + 60 + 1 + 8 + 2 = 74 characters, with a directory part of 60.
  std::string longName = "C:\\" + std::string(60, 'A') + "\\" + std::string(8, 'B') + "\\X";
  // clang-format off
  // name                 mode   error
  const struct { std::string name; uint8_t mode; uint16_t error; } kCases[] = {
    {"C:\\MISSING.TXT",   0,     kFileNotFound},
    {"C:\\NODIR\\A.TXT",  0,     kPathNotFound},
    {"C:\\DIR",           0,     kAccessDenied},
    {"C:\\A.TXT",         3,     kInvalidAccessCode},
    {"C:\\A.TXT",         0x70,  kInvalidAccessCode},
    {"Q:\\A.TXT",         0,     kInvalidDrive},
    {"C:\\A|B.TXT",       0,     kPathNotFound},
    {longName,            0,     kPathNotFound},
    {"C:\\A.TXT\\B",      0,     kPathNotFound},
  };
  // clang-format on
  for (const auto& c : kCases) {
    uint16_t h = 0;
    // The mode is checked before the name is parsed. Mode 3 has access bits 3, above read/write
    // (2); mode 0x70 has sharing bits 0x70, above deny-none (0x40).
    EXPECT_EQ(OpenFile(c.name, c.mode, h), c.error) << c.name;
    EXPECT_EQ(DosError(), c.error) << c.name;
  }
  char buf[4];
  uint32_t done = 0, pos = 0, stamp = 0;
  uint16_t other = 0;
  // 7 and 19 are slots of the table with nothing open in them, 20 is the first number past its
  // end, and 0xFFFF is the largest a handle can hold.
  for (uint16_t bad : {uint16_t(7), uint16_t(19), uint16_t(20), uint16_t(0xFFFF)}) {
    EXPECT_EQ(ReadFile(bad, buf, 4, done), kInvalidHandle) << bad;
    EXPECT_EQ(WriteFile(bad, buf, 4, done), kInvalidHandle) << bad;
    EXPECT_EQ(SeekFile(bad, 0, 0, pos), kInvalidHandle) << bad;
    EXPECT_EQ(CloseFile(bad), kInvalidHandle) << bad;
    EXPECT_EQ(DupHandle(bad, other), kInvalidHandle) << bad;
    EXPECT_EQ(GetFileTime(bad, stamp), kInvalidHandle) << bad;
  }
  EXPECT_EQ(pc.Read('C', "a.txt"), "keep");
}

TEST(Files, KeepsReadOnlyFilesEvenFromRoot) {
  DosDrives pc;
  pc.Write('C', "ro.txt", "precious");
  ASSERT_EQ(SetFileAttr("C:\\RO.TXT", FileAttr::kReadOnly | FileAttr::kArchive), 0);
  struct stat st;
  stat(pc.HostPath('C', "ro.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only clears every write bit";
  uint16_t h = 0;
  // The refusal comes from the DOS attribute, read before the host open, and not from the host's
  // permission check, which root would pass.
  EXPECT_EQ(OpenFile("C:\\RO.TXT", kOpenWrite, h), kAccessDenied);
  EXPECT_EQ(OpenFile("C:\\RO.TXT", kOpenReadWrite, h), kAccessDenied);
  // Creating an existing file would truncate it, so the attribute has to be checked before the
  // open; the contents read below show that it was.
  EXPECT_EQ(CreateFile("C:\\RO.TXT", 0, h), kAccessDenied);
  EXPECT_EQ(DeleteFile("C:\\RO.TXT"), kAccessDenied);
  EXPECT_EQ(pc.Read('C', "ro.txt"), "precious");
  ASSERT_EQ(OpenFile("C:\\RO.TXT", kOpenRead, h), 0);
  CloseFile(h);
  // 0x20 is archive alone: leaving read-only out of the value is what clears it.
  ASSERT_EQ(SetFileAttr("C:\\RO.TXT", 0x20), 0);
  stat(pc.HostPath('C', "ro.txt").c_str(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "clearing it gives the owner write back";
  EXPECT_EQ(DeleteFile("C:\\RO.TXT"), 0);
  EXPECT_FALSE(pc.Exists('C', "ro.txt"));
}

// The kernel takes no user attribute on a file its owner cannot write, so
// this fails for an ordinary user (root passes every check) unless the
// write permission comes back for the moment of it.
TEST(Files, SetsHiddenSystemAndArchiveOnAReadOnlyEntryForItsOwner) {
  // clang-format off
  // entry          is dir  attr set                                              stored   owner may write after
  const struct { const char* name; bool dir; uint8_t attr; const char* xattr; bool writable; } kCases[] = {
    {"a.txt",       false,  FileAttr::kReadOnly | FileAttr::kHidden,                "0x2",   false},
    {"b.txt",       false,  FileAttr::kReadOnly | FileAttr::kSystem,                "0x4",   false},
    {"c.txt",       false,  FileAttr::kReadOnly | FileAttr::kArchive | FileAttr::kHidden | FileAttr::kSystem, "0x26", false},
    {"d.txt",       false,  FileAttr::kHidden,                                      "0x2",   true},
    {"e.txt",       false,  FileAttr::kReadOnly,                                    "0x0",   false},
    {"sub",         true,   FileAttr::kDirectory | FileAttr::kReadOnly | FileAttr::kHidden, "0x2", false},
  };
  // clang-format on
  DosDrives pc;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.dir) {
      pc.MakeDir('C', c.name);
    } else {
      pc.Write('C', c.name, "keep");
    }
    std::string host = pc.HostPath('C', c.name);
    // Takes the write permission away first, so that each row has to store its attribute on an
    // entry its owner cannot write.
    ASSERT_EQ(chmod(host.c_str(), c.dir ? 0555 : 0444), 0);
    std::string dos = std::string("C:\\") + c.name;
    for (char& ch : dos) ch = char(toupper(ch));
    EXPECT_EQ(SetFileAttr(dos, c.attr), 0);
    // Read-only lives in the permission bits and the directory bit in the kind of entry, so
    // neither is stored: 0x01 + 0x02 becomes "0x2". For e.txt "0x0" has to be written out, since a
    // file with no attribute at all would show archive.
    EXPECT_EQ(XattrOf(host), c.xattr);
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // d.txt began without write permission too, but its row leaves read-only out, so the owner
    // gets it back.
    EXPECT_EQ((st.st_mode & S_IWUSR) != 0, c.writable);
    if (!c.writable) {
      EXPECT_EQ(st.st_mode & 0222, 0u) << "no write bit comes back by the way";
    }
    uint8_t attr = 0;
    ASSERT_EQ(GetFileAttr(dos, attr), 0);
    EXPECT_EQ(attr, c.attr);
  }
}

TEST(Files, StoresHiddenSystemAndArchiveInTheAttribute) {
  DosDrives pc;
  pc.Write('C', "f.txt", "");
  uint8_t attr = 0;
  ASSERT_EQ(GetFileAttr("C:\\F.TXT", attr), 0);
  EXPECT_EQ(attr, FileAttr::kArchive) << "a file without the attribute shows archive";
  ASSERT_EQ(SetFileAttr("C:\\F.TXT", FileAttr::kHidden | FileAttr::kSystem), 0);
  EXPECT_EQ(XattrOf(pc.HostPath('C', "f.txt")), "0x6");
  // Archive is no longer shown: it was only the default for a missing attribute, and a stored
  // value now takes its place.
  ASSERT_EQ(GetFileAttr("C:\\F.TXT", attr), 0);
  EXPECT_EQ(attr, FileAttr::kHidden | FileAttr::kSystem);
  uint16_t h = 0;
  ASSERT_EQ(OpenFile("C:\\F.TXT", kOpenWrite, h), 0);
  // The first write through a handle adds the archive bit to what is stored: 0x06 + 0x20 = 0x26.
  ASSERT_EQ(Put(h, "x"), 0);
  CloseFile(h);
  EXPECT_EQ(XattrOf(pc.HostPath('C', "f.txt")), "0x26") << "writing sets the archive bit";
  EXPECT_EQ(SetFileAttr("C:\\F.TXT", FileAttr::kVolume), kAccessDenied);
  EXPECT_EQ(SetFileAttr("C:\\F.TXT", FileAttr::kDirectory), kAccessDenied);
  // Create adds archive by itself when it stores hidden or system, so the value is again 0x26
  // though archive was not asked for.
  ASSERT_EQ(CreateFile("C:\\SWAP.$$$", FileAttr::kHidden | FileAttr::kSystem, h), 0);
  CloseFile(h);
  EXPECT_EQ(XattrOf(pc.HostPath('C', "swap.$$$")), "0x26");
}

TEST(Files, HonoursDenyAllAndDenyWriteBetweenHandles) {
  DosDrives pc;
  pc.Write('C', "s.dat", "x");
  // clang-format off
  // first open                       second open                 error
  const struct { uint8_t first; uint8_t second; uint16_t error; } kCases[] = {
    {kOpenReadWrite | kShareDenyAll,  kOpenRead,                  kSharingViolation},
    {kOpenRead,                       kOpenRead | kShareDenyAll,  kSharingViolation},
    {kOpenRead | kShareDenyWrite,     kOpenWrite,                 kSharingViolation},
    {kOpenRead | kShareDenyWrite,     kOpenRead,                  0},
    {kOpenWrite,                      kOpenRead | kShareDenyWrite, kSharingViolation},
    {kOpenRead | kShareDenyNone,      kOpenReadWrite,             0},
    {kOpenRead | kShareDenyRead,      kOpenRead,                  0},
  };
  // clang-format on
  for (const auto& c : kCases) {
    uint16_t a = 0, b = 0;
    // The mode byte is split into access (low three bits) and sharing (0x70): read/write with
    // deny-all is 0x12, giving 2 and 0x10. A conflict is looked for both ways, so a new deny-write
    // also fails against a handle already open for writing.
    ASSERT_EQ(OpenFile("C:\\S.DAT", c.first, a), 0);
    EXPECT_EQ(OpenFile("C:\\S.DAT", c.second, b), c.error) << int(c.first) << " then " << int(c.second);
    // A refused open leaves b at 0, and closing that would close standard input.
    if (!c.error) CloseFile(b);
    CloseFile(a);
  }
}

TEST(Files, RunsOutOfHandlesAtTheLimit) {
  DosDrives pc;
  pc.Write('C', "a", "");
  std::vector<uint16_t> open;
  uint16_t h = 0, error = 0;
  while ((error = OpenFile("C:\\A", 0, h)) == 0) open.push_back(h);
  EXPECT_EQ(error, kTooManyOpenFiles);
  // 20 slots less the 5 standard handles make 15. The same file can fill them all because reads in
  // compatibility mode do not conflict.
  EXPECT_EQ(open.size(), size_t(kMaxHandles - 5));
  for (uint16_t o : open) CloseFile(o);
}

// The rows run in order on the same files, so the refused renames come before the two that
// succeed, and the second delete of B.TXT finds it gone.
TEST(Files, DeletesAndRenamesAsDosDoes) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'D'}});
  pc.Write('C', "a.txt", "a");
  pc.Write('C', "b.txt", "b");
  pc.Write('C', "sub/deep/x.txt", "x");
  pc.MakeDir('C', "other");
  // clang-format off
  // old                    new                      error
  const struct { const char* from; const char* to; uint16_t error; } kCases[] = {
    {"C:\\A.TXT",           "D:\\A.TXT",             kNotSameDevice},
    {"C:\\A.TXT",           "C:\\B.TXT",             kAccessDenied},
    {"C:\\A.TXT",           "C:\\A+.TXT",            kAccessDenied},
    {"C:\\NONE.TXT",        "C:\\C.TXT",             kFileNotFound},
    {"C:\\A.TXT",           "C:\\NODIR\\A.TXT",      kPathNotFound},
    {"C:\\SUB\\DEEP",       "C:\\OTHER\\DEEP",       kAccessDenied},
    {"C:\\A.TXT",           "C:\\OTHER\\Moved.Txt",  0},
    {"C:\\SUB\\DEEP",       "C:\\SUB\\DEEPER",       0},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(RenameFile(c.from, c.to), c.error) << c.from << " -> " << c.to;
  // The new name was given in mixed case and is found on the host in lower case.
  EXPECT_EQ(pc.Read('C', "other/moved.txt"), "a");
  EXPECT_EQ(pc.Read('C', "sub/deeper/x.txt"), "x");
  // The rename onto an existing name was refused, so its contents were not replaced.
  EXPECT_EQ(pc.Read('C', "b.txt"), "b");
  // clang-format off
  // name                   error
  const struct { const char* name; uint16_t error; } kDeletes[] = {
    {"C:\\SUB",             kAccessDenied},
    {"C:\\NONE",            kFileNotFound},
    {"C:\\NODIR\\X",        kPathNotFound},
    {"C:\\NUL",             kAccessDenied},
    {"C:\\B.TXT",           0},
    {"C:\\B.TXT",           kFileNotFound},
  };
  // clang-format on
  for (const auto& c : kDeletes) EXPECT_EQ(DeleteFile(c.name), c.error) << c.name;
}

TEST(Files, OpensTheDevicesOfThePc) {
  // Runs once without expanded memory and once with it, since EMMXXXX0 can be opened only in the
  // second case.
  for (unsigned ems : {0u, 16u}) {
    DosDrives pc({{.letter = 'C'}}, {}, 6, 22, ems);
    uint16_t h = 0;
    ASSERT_EQ(OpenFile("NUL", kOpenReadWrite, h), 0);
    uint32_t done = 0;
    // NUL takes everything: the whole count is reported as written.
    EXPECT_EQ(WriteFile(h, "abc", 3, done), 0);
    EXPECT_EQ(done, 3u);
    CloseFile(h);
    uint16_t error = OpenFile("EMMXXXX0", kOpenReadWrite, h);
    if (!ems) {
      EXPECT_EQ(error, kFileNotFound) << "no manager, no device";
      // The failed open installed no handle, so there is nothing to close.
      continue;
    }
    ASSERT_EQ(error, 0);
    // Preset with all bits set, so a clear remote bit below shows that the call filled the word
    // in.
    uint16_t info = 0, remote = 0xFFFF;
    uint8_t status = 0;
    ASSERT_EQ(IoctlDeviceInfo(h, info), 0);
    EXPECT_TRUE(info & kDevIsDevice);
    ASSERT_EQ(IoctlOutputStatus(h, status), 0);
    EXPECT_EQ(status, 0xFF);
    ASSERT_EQ(IoctlHandleRemote(h, remote), 0);
    EXPECT_FALSE(remote & kRemoteHandle);
    CloseFile(h);
  }
}

TEST(Files, PrintsToTheSpoolerOrFailsNotReady) {
  DosDrives pc;
  uint16_t h = 0;
  uint32_t done = 0;
  SetPrinterFile("");
  // Opening the printer succeeds even when no job can be started; the write tries once more and
  // tells the failure.
  ASSERT_EQ(OpenFile("PRN", kOpenWrite, h), 0);
  EXPECT_EQ(WriteFile(h, "page", 4, done), kDriveNotReady) << "no lp or lpr on the PATH";
  CloseFile(h);
  std::string printed = pc.HostPath('C', "printer.out");
  SetPrinterFile(printed);
  // The last name is a device although it has a directory and an extension: only its last part
  // counts, and DIR is never made.
  for (const char* device : {"PRN", "LPT1", "C:\\DIR\\LPT1.TXT"}) {
    ASSERT_EQ(OpenFile(device, kOpenWrite, h), 0) << device;
    // Prints the first three characters of the name itself, so the output shows which open each
    // piece came from; the third row gives "C:\".
    EXPECT_EQ(WriteFile(h, device, 3, done), 0) << device;
    CloseFile(h);
  }
  // The job of handle 4 is started by this first byte, not when the handle table is set up.
  EXPECT_EQ(WriteFile(4, "!", 1, done), 0) << "handle 4 is the printer too";
  EXPECT_EQ(pc.Read('C', "printer.out"), "PRNLPTC:\\!");
  SetPrinterFile("");
}

TEST(Files, SetsTheTimeOfAnOpenFileForGood) {
  DosDrives pc;
  uint16_t h = 0;
  ASSERT_EQ(CreateFile("C:\\T.TXT", 0, h), 0);
  // The seconds are even because a DOS stamp counts them in steps of two; an odd value would not
  // survive packing.
  uint32_t stamp = PackDosTime({1999, 12, 31, 23, 59, 58});
  ASSERT_EQ(SetFileTime(h, stamp), 0);
  // This write moves the host's modification time; the stamp is put back when the last reference
  // to the open file goes.
  ASSERT_EQ(Put(h, "later write"), 0);
  ASSERT_EQ(CloseFile(h), 0);
  // Opened anew on purpose: the old handle would answer with the stamp it remembers, while a new
  // one has to read the host's time.
  ASSERT_EQ(OpenFile("C:\\T.TXT", 0, h), 0);
  uint32_t read = 0;
  ASSERT_EQ(GetFileTime(h, read), 0);
  EXPECT_EQ(read, stamp);
  // There is no 30 February, so the stamp is refused before the file is touched.
  EXPECT_EQ(SetFileTime(h, PackDosTime({2000, 2, 30, 0, 0, 0})), kInvalidData);
  CloseFile(h);
}

// The stamp a handle was given is the file's after the close, whether the
// last write came before it, after it, or was a copy of another file's data.
TEST(Files, TheStampSetLastHoldsAfterTheCloseWhateverCameAfterIt) {
  DosDrives pc;
  pc.Write('C', "src.dat", "some data to copy");
  const uint32_t stamp = PackDosTime({1999, 12, 31, 23, 59, 58});
  enum class Then { Nothing, Write, Copy };
  // Each round creates the same file again, which truncates it and starts with a handle that has
  // no stamp set.
  for (Then then : {Then::Nothing, Then::Write, Then::Copy}) {
    uint16_t h = 0, in = 0;
    ASSERT_EQ(CreateFile("C:\\T.TXT", 0, h), 0);
    // Written to before the stamp, so the handle already counts as written; only the separate mark
    // for writes since the stamp can tell the rounds apart.
    ASSERT_EQ(Put(h, "first"), 0);
    ASSERT_EQ(SetFileTime(h, stamp), 0);
    if (then == Then::Write) {
      ASSERT_EQ(Put(h, " and later"), 0);
    }
    if (then == Then::Copy) {
      ASSERT_EQ(OpenFile("C:\\SRC.DAT", kOpenRead, in), 0);
      uint32_t moved = 0;
      // Asks for 64 bytes of a 17-byte source. The copy goes through no WriteFile, so it has to
      // mark the handle as written since the stamp itself.
      ASSERT_EQ(CopyFileData(in, h, 64, moved), 0);
      CloseFile(in);
    }
    ASSERT_EQ(CloseFile(h), 0);
    ASSERT_EQ(OpenFile("C:\\T.TXT", kOpenRead, h), 0);
    uint32_t read = 0;
    ASSERT_EQ(GetFileTime(h, read), 0);
    EXPECT_EQ(read, stamp) << int(then);
    CloseFile(h);
  }
}

// A file size limit stands for the full disk: the host stops the write the
// same way, with a partial write and then an error.
// The PC itself keeps the limit's signal from ending the program.
void WriteIntoAFullDisk() {
  // Soft and hard limit are both 1000 bytes and hold for the whole process, which is why this runs
  // only in a child.
  struct rlimit lim = {1000, 1000};
  setrlimit(RLIMIT_FSIZE, &lim);
  uint16_t h = 0;
  if (CreateFile("C:\\BIG.DAT", 0, h)) exit(2);
  std::string block(4000, 'x');
  uint32_t done = 0;
  // The host takes 1000 of the 4000 bytes and fails the next try with EFBIG. That counts as a full
  // disk, so the call returns 0 and the short count tells the rest.
  uint16_t error = WriteFile(h, block.data(), 4000, done);
  exit(error == 0 && done == 1000 ? 0 : 1);
}

TEST(Files, WritesShortWhenTheDiskIsFull) {
  DosDrives pc;
  // EXPECT_EXIT runs the call in a process of its own, so neither the limit nor the exit reaches
  // the other tests.
  EXPECT_EXIT(WriteIntoAFullDisk(), ::testing::ExitedWithCode(0), "");
}

TEST(Files, RefusesWritesOnAReadOnlyDrive) {
  DosDrives pc({{.letter = 'C', .readOnly = true}});
  pc.Write('C', "a.txt", "a");
  uint16_t h = 0;
  // The drive is checked before the file's attributes, so the answer is write-protected and not
  // access denied.
  EXPECT_EQ(OpenFile("C:\\A.TXT", kOpenWrite, h), kWriteProtected);
  EXPECT_EQ(CreateFile("C:\\B.TXT", 0, h), kWriteProtected);
  EXPECT_EQ(DeleteFile("C:\\A.TXT"), kWriteProtected);
  EXPECT_EQ(RenameFile("C:\\A.TXT", "C:\\C.TXT"), kWriteProtected);
  EXPECT_EQ(SetFileAttr("C:\\A.TXT", 0), kWriteProtected);
  EXPECT_EQ(OpenFile("C:\\A.TXT", kOpenRead, h), 0);
  CloseFile(h);
  EXPECT_EQ(pc.Read('C', "a.txt"), "a");
}

// On a file system that keeps no extended attributes (ramfs, mounted in a
// private namespace of this child) hidden, system and archive cannot be set.
void SetAttributesWhereNoneCanBeKept(const std::string& dir) {
  // Made private before mounting, so the ramfs does not show up outside the child. Where the
  // process may not do this, code 3 tells the parent to skip.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", dir.c_str(), "ramfs", 0, nullptr) != 0)
    exit(3);
  // Built only after the mount, so that its files land on the ramfs and not in the directory
  // beneath.
  DosDrives pc({{.letter = 'C', .hostDir = dir}});
  pc.Write('C', "f.txt", "data");
  uint16_t h = 0;
  // The steps depend on their order, and the first that fails ends the chain. Archive with
  // read-only can be set because a file without the attribute shows archive anyway and read-only
  // needs just the permission bits. The hidden file is made first and removed again when its
  // attribute cannot be stored, hence the check that it is gone.
  bool ok = SetFileAttr("C:\\F.TXT", FileAttr::kHidden) == kAccessDenied &&
            SetFileAttr("C:\\F.TXT", 0) == kAccessDenied &&  // archive cannot go either
            SetFileAttr("C:\\F.TXT", FileAttr::kArchive | FileAttr::kReadOnly) == 0 &&
            CreateFile("C:\\H.TXT", FileAttr::kHidden, h) == kAccessDenied && !pc.Exists('C', "h.txt") &&
            pc.Read('C', "f.txt") == "data";
  exit(ok ? 0 : 1);
}

TEST(Files, RefusesAttributesTheHostCannotKeep) {
  std::string dir = (std::filesystem::temp_directory_path() / "kvn-ramfs-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so dir holds the real name from here on.
  ASSERT_TRUE(mkdtemp(dir.data()));
  pid_t child = fork();
  // Ends in exit on every path; a child that returned would go on to run the remaining tests a
  // second time.
  if (child == 0) SetAttributesWhereNoneCanBeKept(dir);
  int status = 0;
  waitpid(child, &status, 0);
  rmdir(dir.c_str());
  // A child ended by a signal has no exit code, so this comes before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Files, SendsStandardOutputAndErrorToTheConsole) {
  testkit::TestPc pc;
  uint32_t done = 0;
  ASSERT_EQ(WriteFile(1, "to stdout\r\n", 11, done), 0);
  EXPECT_EQ(done, 11u);
  ASSERT_EQ(WriteFile(2, "to stderr\r\n", 11, done), 0);
  uint16_t con = 0;
  ASSERT_EQ(OpenFile("CON", kOpenWrite, con), 0);
  ASSERT_EQ(WriteFile(con, "via CON\r\n", 9, done), 0);
  CloseFile(con);
  // Standard output, standard error and CON are all looked for in the one captured host output.
  const std::string& out = headless::HostOutput();
  EXPECT_NE(out.find("to stdout"), std::string::npos) << out;
  EXPECT_NE(out.find("to stderr"), std::string::npos) << out;
  EXPECT_NE(out.find("via CON"), std::string::npos) << out;
  uint16_t info = 0;
  ASSERT_EQ(IoctlDeviceInfo(1, info), 0);
  EXPECT_TRUE(info & kDevIsDevice);
}

}  // namespace
}  // namespace pc
