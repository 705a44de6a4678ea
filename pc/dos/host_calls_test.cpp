/*
 * Checks that a host call made to fail comes back from the DOS services as the error of its cause,
 * and that the file is left as it was. Each case builds its own drives with an f.txt, arms one
 * failure and then calls the service. Arming comes after the setup, so that the nth call is
 * counted from the service under test. The armed events are global, so each case ends its arming
 * with a Reset.
 */
#include "pc/machine/host_calls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using hostcall::Kind;

// What a program is told when the host refuses or the disk fails: the
// DOS error of the cause, not access denied for everything.
TEST(HostErrors, EachFailedCallGivesTheDosErrorOfItsCause) {
  struct Case {
    const char* what;
    Kind kind;
    std::function<uint16_t()> call;
  };
  const Case cases[] = {
      {"delete", Kind::Unlink, [] { return DeleteFile("C:\\F.TXT"); }},
      {"rename", Kind::Rename, [] { return RenameFile("C:\\F.TXT", "C:\\G.TXT"); }},
      {"attributes", Kind::Chmod, [] { return SetFileAttr("C:\\F.TXT", FileAttr::kReadOnly); }},
      {"hidden", Kind::SetXattr, [] { return SetFileAttr("C:\\F.TXT", FileAttr::kHidden); }},
      {"make directory", Kind::Mkdir, [] { return MakeDir("C:\\NEW"); }},
      {"long rename", Kind::Rename, [] { return LongRenameFile("C:\\f.txt", "C:\\Other Name.txt"); }},
      {"long write time", Kind::SetTime, [] { return LongSetWriteTime("C:\\f.txt", 0x5A210000); }},
      {"create", Kind::Create,
       [] {
         uint16_t h = 0;
         uint16_t rc = CreateFile("C:\\F.TXT", 0, h);
         if (rc == 0) CloseFile(h);
         return rc;
       }},
      {"write", Kind::Write,
       [] {
         uint16_t h = 0;
         // The 0xFFFF keeps a failed open apart from the write's own error, so the case cannot
         // pass without reaching the write.
         if (OpenFile("C:\\F.TXT", kOpenWrite, h) != 0) return uint16_t(0xFFFF);
         uint32_t done = 0;
         uint16_t rc = WriteFile(h, "abc", 3, done);
         // DosError is compared after this close, so the case also needs the close to leave the
         // last error standing.
         CloseFile(h);
         return rc;
       }},
      {"date and time", Kind::SetTime,
       [] {
         uint16_t h = 0;
         if (OpenFile("C:\\F.TXT", kOpenRead, h) != 0) return uint16_t(0xFFFF);
         uint16_t rc = SetFileTime(h, 0x5A210000);
         CloseFile(h);
         return rc;
       }},
  };
  struct Cause {
    int error;
    uint16_t dos;
  };
  // Ten calls with six causes each, less the skipped write on a full disk, make 59 combinations.
  // EACCES and EPERM share one DOS error.
  const Cause causes[] = {{EIO, kWriteFault},       {EACCES, kAccessDenied}, {EPERM, kAccessDenied},
                          {EROFS, kWriteProtected}, {ENOSPC, kDiskFull},     {ESTALE, kGeneralFailure}};
  for (const Case& c : cases) {
    for (const Cause& cause : causes) {
      // A short write is how DOS tells a full disk.
      if (c.kind == Kind::Write && cause.error == ENOSPC) continue;
      SCOPED_TRACE(std::string(c.what) + ", errno " + std::to_string(cause.error));
      DosDrives pc;
      pc.Write('C', "f.txt", "contents");
      hostcall::Reset();
      // The failure acts once: a second call of the same kind, such as a retry, would reach the
      // host.
      hostcall::FailAt(c.kind, 1, cause.error);
      EXPECT_EQ(c.call(), cause.dos);
      EXPECT_EQ(DosError(), cause.dos);
      // For the create this shows that the refused call did not empty the file; for the delete and
      // the renames, that it still has its old name.
      EXPECT_EQ(pc.Read('C', "f.txt"), "contents");
      hostcall::Reset();
    }
  }
  // A full disk gives a short write.
  DosDrives pc;
  pc.Write('C', "f.txt", "contents");
  uint16_t h = 0;
  ASSERT_EQ(OpenFile("C:\\F.TXT", kOpenWrite, h), 0);
  hostcall::FailAt(Kind::Write, 1, ENOSPC);
  // Starts at a value no write of 3 bytes can give, so the 0 below must have been set by
  // WriteFile.
  uint32_t done = 99;
  EXPECT_EQ(WriteFile(h, "abc", 3, done), 0);
  EXPECT_EQ(done, 0u);
  CloseFile(h);
  hostcall::Reset();
}

// The attributes change whole or not at all: a step that fails puts back
// what the steps before it did.
TEST(HostErrors, AnAttributeChangeThatFailsHalfWayLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    // DOS attribute bits: 0x01 read-only, 0x02 hidden, 0x20 archive. From 0x21 to 0x23 is thus
    // hidden added to a read-only file.
    uint8_t from, to;
    Kind kind;
    // In the third case the first chmod makes the file writable and the second, which puts
    // read-only back, is the one that fails.
    unsigned nth;
  };
  const Case cases[] = {
      {"hidden stored, read-only refused", 0x20, 0x23, Kind::Chmod, 1},
      {"read-only file: opened, hidden refused", 0x21, 0x03, Kind::SetXattr, 1},
      {"read-only file: hidden stored, read-only back refused", 0x21, 0x23, Kind::Chmod, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosDrives pc;
    pc.Write('C', "f.txt", "contents");
    ASSERT_EQ(SetFileAttr("C:\\F.TXT", c.from), 0);
    struct stat before;
    ASSERT_EQ(stat(pc.HostPath('C', "f.txt").c_str(), &before), 0);
    hostcall::Reset();
    hostcall::FailAt(c.kind, c.nth, EIO);
    EXPECT_EQ(SetFileAttr("C:\\F.TXT", c.to), kWriteFault);
    hostcall::Reset();
    uint8_t attr = 0;
    ASSERT_EQ(GetFileAttr("C:\\F.TXT", attr), 0);
    EXPECT_EQ(attr, c.from);
    struct stat after;
    ASSERT_EQ(stat(pc.HostPath('C', "f.txt").c_str(), &after), 0);
    // The attribute byte has a single read-only bit, so other permission bits left changed show
    // only in the host's mode.
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

}  // namespace
}  // namespace pc
