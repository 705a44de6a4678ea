// The long open and create (716Ch), the information of an open file
// (71A6h), and the PC's own services a copy uses, under host names.
#include "pc/dos/long_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/file_identity.h"
#include "pc/dos/long_find.h"
#include "pc/dos/long_fixture_test.h"
#include "pc/dos/replace_file.h"
#include "pc/internal/dos/handles.h"

namespace pc {
namespace {

using dos::testing::DosDrives;
using dos::testing::HostNames;
using dos::testing::ReadLong;
using dos::testing::ShortNames;
using dos::testing::WriteLong;

// A table of action against presence. Each row gets drives of its own, so a file made or emptied
// by one row cannot change the result of the next.
TEST(LongOpen, EachActionOpensTruncatesOrMakesAsAsked) {
  constexpr uint16_t kOpen = kActionOpen, kTrunc = kActionTruncate, kMake = kActionCreate;
  // clang-format off
  // there  action          error             taken       contents after
  const struct { bool there; uint16_t action; uint16_t error; uint16_t taken; const char* after; } kCases[] = {
    {true,  kOpen,          kDosOk,           kOpened,    "old text"},
    {true,  kTrunc,         kDosOk,           kTruncated, ""},
    {true,  kMake,          kFileExists,      0,          "old text"},
    {true,  kMake | kOpen,  kDosOk,           kOpened,    "old text"},
    {true,  kMake | kTrunc, kDosOk,           kTruncated, ""},
    {false, kOpen,          kFileNotFound,    0,          nullptr},
    {false, kTrunc,         kFileNotFound,    0,          nullptr},
    {false, kMake,          kDosOk,           kCreated,   ""},
    {false, kMake | kOpen,  kDosOk,           kCreated,   ""},
    {false, kMake | kTrunc, kDosOk,           kCreated,   ""},
    {true,  0,              kInvalidFunction, 0,          "old text"},
    {true,  kOpen | kTrunc, kInvalidFunction, 0,          "old text"},
    {false, 0x20,           kInvalidFunction, 0,          nullptr},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE("action " + std::to_string(c.action) + (c.there ? " on a file there" : " on none"));
    DosDrives pc;
    if (c.there) pc.Write('C', "Old Notes.txt", "old text");
    // Neither 99 is a value the call reports, so the rows that expect 0 in taken prove that it is
    // written on failure too.
    uint16_t h = 99, taken = 99;
    EXPECT_EQ(LongOpenFile("C:\\Old Notes.txt", kOpenReadWrite, 0, c.action, h, taken), c.error);
    EXPECT_EQ(taken, c.taken);
    // Only a successful row has a handle to close.
    if (c.error == 0) CloseFile(h);
    if (c.after) {
      // Comparing the whole set of names shows that no second file was made beside the one
      // expected, and that a refused action kept the old one.
      EXPECT_EQ(HostNames(pc.Host('C')), std::set<std::string>{"Old Notes.txt"});
      EXPECT_EQ(pc.Read('C', "Old Notes.txt"), c.after);
    } else {
      // A null "after" means the drive must still be empty: an open or truncate without the create
      // bit may not leave a file behind.
      EXPECT_TRUE(HostNames(pc.Host('C')).empty());
    }
  }
}

// The table goes through refusals by attribute, kind, mode bits, drive and path. The steps after
// it check what a successful open leaves on the handle and on the file.
TEST(LongOpen, TakesTheModeBitsAndTheAttributesOfANewFile) {
  DosDrives pc(std::vector<pc::DriveSpec>{{.letter = 'C'}, {.letter = 'D', .readOnly = true}});
  pc.Write('C', "Read Only.txt", "ro");
  pc.MakeDir('C', "A Folder");
  pc.Write('D', "Fixed.txt", "fixed");
  // Must come before the table: its first two rows are refused because of this attribute, and the
  // third shows that reading is still allowed.
  ASSERT_EQ(LongSetFileAttr("C:\\Read Only.txt", FileAttr::kReadOnly), 0);
  uint16_t h = 0, taken = 0;
  // clang-format off
  // name                 mode                          action                          error
  const struct { const char* name; uint16_t mode; uint16_t action; uint16_t error; } kCases[] = {
    {"C:\\Read Only.txt", kOpenReadWrite,               kActionOpen,                    kAccessDenied},
    {"C:\\Read Only.txt", kOpenRead,                    kActionTruncate,                kAccessDenied},
    {"C:\\Read Only.txt", kOpenReadNoAccessTime,        kActionOpen,                    kDosOk},
    {"C:\\A Folder",      kOpenRead,                    kActionOpen,                    kAccessDenied},
    {"C:\\New.txt",       0x0003,                       kActionCreate,                  kInvalidAccessCode},
    {"C:\\New.txt",       0x0050,                       kActionCreate,                  kInvalidAccessCode},
    {"C:\\New.txt",       0x0800,                       kActionCreate,                  kInvalidAccessCode},
    {"D:\\Fixed.txt",     kOpenWrite,                   kActionOpen,                    kWriteProtected},
    {"D:\\New.txt",       kOpenReadWrite,               kActionCreate,                  kWriteProtected},
    {"C:\\nul.txt",       kOpenWrite,                   kActionCreate | kActionTruncate, kDosOk},  // the device
    {"C:\\None\\x.txt",   kOpenReadWrite,               kActionCreate,                  kPathNotFound},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Rows share one set of drives, so every handle that was opened is closed at once; one left
    // open could make a later row fail for sharing instead of the reason it tests.
    EXPECT_EQ(LongOpenFile(c.name, c.mode, 0, c.action, h, taken), c.error) << c.name << " mode " << c.mode;
    if (c.error == 0) CloseFile(h);
  }
  // The row for nul.txt asked for create and truncate and succeeded, yet no host file came of it,
  // because the name reached the device.
  EXPECT_FALSE(pc.Exists('C', "nul.txt"));
  // Every write of a committing handle reaches the disk before it returns.
  ASSERT_EQ(LongOpenFile("C:\\Journal.log", kOpenWrite | kShareDenyWrite | kOpenCommit | kOpenNoCriticalError, 0,
                         kActionCreate, h, taken),
            0);
  // Looks at the flags of the host descriptor itself, since the effect of the commit bit cannot be
  // seen through the DOS calls.
  EXPECT_TRUE(fcntl(dos::Get(h)->fd, F_GETFL) & O_DSYNC);
  uint16_t second = 0;
  // The name differs in case from Journal.log but a plain open still finds it. The first handle
  // denies writers, so the answer is a sharing violation and not "file not found".
  EXPECT_EQ(LongOpenFile("C:\\journal.LOG", kOpenWrite, 0, kActionOpen, second, taken), kSharingViolation);
  CloseFile(h);
  // A new file takes its attributes; read-only on the name, the handle writes.
  ASSERT_EQ(LongOpenFile("C:\\Kept Secret.txt", kOpenReadWrite, FileAttr::kReadOnly | FileAttr::kHidden, kActionCreate,
                         h, taken),
            0);
  uint32_t done = 0;
  // The handle that made the file may write although the file is read-only from its first moment;
  // the open at the end of this test, with a new handle, is refused.
  EXPECT_EQ(WriteFile(h, "secret", 6, done), 0);
  EXPECT_EQ(done, 6u);
  CloseFile(h);
  uint8_t attr = 0;
  ASSERT_EQ(LongGetFileAttr("C:\\Kept Secret.txt", attr), 0);
  // Archive was not asked for: a newly made file gets it in addition to the attributes given.
  EXPECT_EQ(attr, FileAttr::kReadOnly | FileAttr::kHidden | FileAttr::kArchive);
  EXPECT_EQ(LongOpenFile("C:\\Kept Secret.txt", kOpenReadWrite, 0, kActionOpen, h, taken), kAccessDenied);
}

// Compares the answer for an open handle with the host's own stat of the same file, then tries the
// two kinds of handle that have no answer.
TEST(LongOpen, TellsWhatTheHostSaysOfAnOpenFile) {
  DosDrives pc;
  uint16_t h = 0, taken = 0;
  ASSERT_EQ(LongOpenFile("C:\\Info Here.dat", kOpenReadWrite, 0, kActionCreate, h, taken), 0);
  uint32_t done = 0;
  ASSERT_EQ(WriteFile(h, "0123456789", 10, done), 0);
  // The second hard link is made while the file is open, so the count of 2 shows that the query
  // asks the host now and does not repeat what the open saw.
  ASSERT_EQ(link(pc.HostPath('C', "Info Here.dat").c_str(), pc.HostPath('C', "second name").c_str()), 0);
  FileInfoByHandle info;
  ASSERT_EQ(GetFileInfoByHandle(h, info), 0);
  struct stat st {};
  ASSERT_EQ(stat(pc.HostPath('C', "Info Here.dat").c_str(), &st), 0);
  EXPECT_EQ(info.size, 10u);
  EXPECT_EQ(info.links, 2u);
  EXPECT_EQ(info.fileIndex, st.st_ino);
  // The serial is the device number cut to 32 bits, so the expected value is cut the same way.
  EXPECT_EQ(info.volumeSerial, uint32_t(st.st_dev));
  EXPECT_EQ(info.attr, FileAttr::kArchive);
  EXPECT_EQ(info.written, FileTimeOf(st.st_mtim.tv_sec, uint32_t(st.st_mtim.tv_nsec)));
  CloseFile(h);
  // A closed handle is an invalid handle, while the open NUL handle below is valid but has no file
  // behind it, which gives a different error.
  EXPECT_EQ(GetFileInfoByHandle(h, info), kInvalidHandle);
  ASSERT_EQ(LongOpenFile("C:\\NUL", kOpenWrite, 0, kActionOpen, h, taken), 0);
  EXPECT_EQ(GetFileInfoByHandle(h, info), kInvalidFunction);
  CloseFile(h);
}

// What a copy that keeps host names does: a temporary file in the target
// folder, given in host names, the source's permissions, and the switch.
TEST(LongNamesOfThePc, TheServicesACopyUsesTakeHostNames) {
  // The twin differs from the target only by case, so any step that matched names loosely would
  // touch the wrong file. The source has mode 0640 and the target 0600, so the mode at the end
  // tells whose permissions won.
  DosDrives pc;
  pc.Write('C', "Source Files/Quarterly Report.docx", "new report");
  pc.Write('C', "Backup Folder/Quarterly Report.docx", "old report");
  pc.Write('C', "Backup Folder/quarterly report.DOCX", "a twin by case");
  chmod(pc.HostPath('C', "Source Files/Quarterly Report.docx").c_str(), 0640);
  chmod(pc.HostPath('C', "Backup Folder/Quarterly Report.docx").c_str(), 0600);
  std::string temp;
  uint16_t h = 0;
  ASSERT_EQ(CreateTempFile("C:\\Backup Folder", 0, temp, h), 0);
  EXPECT_TRUE(temp.starts_with("C:\\Backup Folder\\")) << temp;
  // Closed first, because the temporary file is opened again by name to be written.
  CloseFile(h);
  // Named as the host holds it, as every long service finds it.
  EXPECT_TRUE(pc.Exists('C', "Backup Folder/" + temp.substr(temp.rfind('\\') + 1))) << temp;
  ASSERT_EQ(WriteLong(temp, "copied report"), 0);
  ASSERT_EQ(TakeHostPermissions("C:\\Source Files\\Quarterly Report.docx", temp), 0);
  HostFileId before, after, byShortName;
  // Taken before the switch, to be compared with the identity found under the target name
  // afterwards. Equal ids mean the temporary file itself moved there, and its contents were not
  // copied into the old file.
  ASSERT_EQ(GetHostFileId(temp, before), 0);
  ASSERT_EQ(ReplaceFile(temp, "C:\\Backup Folder\\Quarterly Report.docx"), 0);
  ASSERT_EQ(GetHostFileId("C:\\backup folder\\Quarterly Report.docx", after), 0);
  EXPECT_EQ(after, before);
  // Goes down by 8.3 names at both levels, so the short path must lead to the same host file as
  // the long one.
  const std::string dir = ShortNames("C:\\")["Backup Folder"];
  const std::string shortName = ShortNames("C:\\" + dir + "\\")["Quarterly Report.docx"];
  ASSERT_EQ(GetHostFileId("C:\\" + dir + "\\" + shortName, byShortName), 0);
  EXPECT_EQ(byShortName, after);
  // The replaced file kept its name and its privacy; its twin by case is untouched.
  EXPECT_EQ(HostNames(pc.HostPath('C', "Backup Folder")),
            (std::set<std::string>{"Quarterly Report.docx", "quarterly report.DOCX"}));
  EXPECT_EQ(pc.Read('C', "Backup Folder/Quarterly Report.docx"), "copied report");
  EXPECT_EQ(pc.Read('C', "Backup Folder/quarterly report.DOCX"), "a twin by case");
  struct stat st {};
  ASSERT_EQ(stat(pc.HostPath('C', "Backup Folder/Quarterly Report.docx").c_str(), &st), 0);
  // The temporary file had been given the source's 0640. The expected 0600 is the replaced file's
  // mode, so the switch carries the target's permissions over.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A new name is made as given, and a name that only its letters find is
  // no file to replace.
  ASSERT_EQ(CreateTempFile("C:\\Backup Folder\\", 0, temp, h), 0);
  CloseFile(h);
  ASSERT_EQ(ReplaceFile(temp, "C:\\Backup Folder\\Summary 2024.TXT"), 0);
  EXPECT_TRUE(pc.Exists('C', "Backup Folder/Summary 2024.TXT"));
  ASSERT_EQ(CreateTempFile("C:\\Backup Folder\\", 0, temp, h), 0);
  CloseFile(h);
  // This spelling belongs to neither of the two reports, and its letters fit both, so as a source
  // it is refused. The temporary file survives and serves the next call.
  EXPECT_EQ(ReplaceFile("C:\\Backup Folder\\QUARTERLY report.docx", temp), kAccessDenied);
  // As a target the same kind of spelling is simply a new name: nothing is replaced and a third
  // report is made.
  EXPECT_EQ(ReplaceFile(temp, "C:\\Backup Folder\\Quarterly REPORT.docx"), 0);
  // The two reports from the start, the summary and the newly made report. A temporary file left
  // behind would make it five.
  EXPECT_EQ(HostNames(pc.HostPath('C', "Backup Folder")).size(), 4u);
}

}  // namespace
}  // namespace pc
