/*
 * Checks the translation between DOS paths and real host files, both directly and through the
 * file, directory and search calls that depend on it. Each test builds a PC over host folders,
 * changes them from the host side, then asks through DOS names. The DOS calls take no PC argument:
 * they act on the machine now running, so the fixture must stay alive while they are used. The
 * current directory is part of that shared state and decides what relative names mean.
 */
#include "pc/dos/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pc/dos/dirs.h"
#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/machine/memory.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

TEST(Paths, CanonicalisesPathsAsTruenameDoes) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'D'}});
  pc.MakeDir('C', "dos/util");
  // The relative rows below start from here: "..\x.txt" climbs one level to C:\DOS, while "d:file"
  // uses the current directory of D:, still its root. Surplus ".." steps stop at the root, and
  // long names are cut to eight and three characters.
  ASSERT_EQ(ChangeDir("C:\\DOS\\UTIL"), 0);
  // clang-format off
  // given                      error           full
  const struct { const char* path; uint16_t error; const char* full; } kCases[] = {
    {"x.txt",                   0,              "C:\\DOS\\UTIL\\X.TXT"},
    {"..\\x.txt",               0,              "C:\\DOS\\X.TXT"},
    {"/a/./b/../c",             0,              "C:\\A\\C"},
    {"..\\..\\..\\..\\x",       0,              "C:\\X"},
    {"d:file",                  0,              "D:\\FILE"},
    {"C:\\LongFileName.Text",   0,              "C:\\LONGFILE.TEX"},
    {"*.*",                     0,              "C:\\DOS\\UTIL\\*.*"},
    {"Q:\\x",                   kInvalidDrive,  ""},
    {"1:\\x",                   kInvalidDrive,  ""},
    {"C:\\a<b",                 kPathNotFound,  ""},
    {"C:\\a\"b",                kPathNotFound,  ""},
    {"C:\\a\\\\b",              kPathNotFound,  ""},
  };
  // clang-format on
  for (const auto& c : kCases) {
    std::string full;
    EXPECT_EQ(FullDosPath(c.path, full), c.error) << c.path;
    // After an error the output string is not compared, so the empty strings in the failing rows
    // are mere fillers.
    if (!c.error) {
      EXPECT_EQ(full, c.full) << c.path;
    }
  }
}

TEST(Paths, MapsBetweenDosAndHostThroughTheShortNames) {
  DosDrives pc;
  pc.Write('C', "Projects/LongFileName.txt", "x");
  std::string host;
  uint16_t error = 0;
  // A host name too long for 8.3 gets a derived short name. The exact spelling is pinned, and must
  // come back the same from HostToDos below.
  ASSERT_TRUE(DosToHost("C:\\PROJECTS\\LNHQX6~C.TXT", host, error));
  EXPECT_EQ(host, pc.HostPath('C', "Projects/LongFileName.txt"));
  // The last part may be missing, so that a file can be created there, but its directory must
  // exist: C:\NONE\X fails for that reason.
  ASSERT_TRUE(DosToHost("c:/projects/NEW.TXT", host, error));
  EXPECT_EQ(host, pc.HostPath('C', "Projects/new.txt")) << "a new name is lower case";
  EXPECT_FALSE(DosToHost("C:\\NONE\\X", host, error));
  EXPECT_EQ(error, kPathNotFound);
  std::string dos;
  ASSERT_TRUE(HostToDos(pc.HostPath('C', "Projects/LongFileName.txt"), dos));
  EXPECT_EQ(dos, "C:\\PROJECTS\\LNHQX6~C.TXT");
  ASSERT_TRUE(HostToDos(pc.Host('C'), dos));
  EXPECT_EQ(dos, "C:\\");
  // No DOS name is made up for a host path that lies outside the drives or does not exist.
  EXPECT_FALSE(HostToDos("/nonexistent/kvn", dos));
  EXPECT_FALSE(HostToDos(pc.HostPath('C', "Projects/none"), dos));
}

TEST(Paths, FollowsLinksOnlyWithinTheDrive) {
  DosDrives pc;
  pc.Write('C', "real/inside.txt", "in");
  // A relative link whose target stays inside the drive, so DOS may walk through it.
  ASSERT_EQ(symlink("real", pc.HostPath('C', "alias").c_str()), 0);
  const std::string outside = pc.Outside("etc/");
  const std::string secret = pc.Outside("etc/passwd", "secret");
  ASSERT_EQ(symlink(outside.c_str(), pc.HostPath('C', "etc").c_str()), 0);
  // Up and out of the drive, into a folder of this test's own.
  const std::string up = "../../" + std::filesystem::path(outside).parent_path().filename().string();
  // The link is read from the folder real, so the first ".." reaches the root of the drive and the
  // second leaves it.
  ASSERT_EQ(symlink(up.c_str(), pc.HostPath('C', "real/up").c_str()), 0);
  uint16_t h = 0;
  ASSERT_EQ(OpenFile("C:\\ALIAS\\INSIDE.TXT", 0, h), 0);
  CloseFile(h);
  // As a directory on the way, an outside link counts as missing; named as the file itself, it is
  // found but refused.
  EXPECT_EQ(OpenFile("C:\\ETC\\PASSWD", 0, h), kPathNotFound);
  EXPECT_EQ(OpenFile("C:\\ETC", 0, h), kAccessDenied);
  EXPECT_EQ(ChangeDir("C:\\REAL\\UP"), kPathNotFound);
  SearchRec rec;
  EXPECT_EQ(FindFirst("C:\\ETC\\*.*", 0x3F, rec), kPathNotFound);
  // A search still shows the link, with the system attribute (0x04), instead of hiding it.
  ASSERT_EQ(FindFirst("C:\\REAL\\UP", 0x3F, rec), 0);
  EXPECT_EQ(rec.attr, 0x04);
  EXPECT_EQ(DeleteFile("C:\\ETC"), 0) << "the link goes, what it names stays";
  // stat goes to the target's own path, proving that deleting the link did not reach through it.
  struct stat st;
  EXPECT_EQ(stat(secret.c_str(), &st), 0);
}

TEST(Paths, SeesHostChangesAndSurvivesAVanishedDirectory) {
  DosDrives pc;
  pc.Write('C', "work/a.txt", "");
  ASSERT_EQ(ChangeDir("C:\\WORK"), 0);
  SearchRec rec;
  ASSERT_EQ(FindFirst("*.*", 0, rec), 0);
  pc.Write('C', "work/b.txt", "");
  int found = 0;
  // Attribute mask 0 leaves directories out, so "." and ".." do not add to the count of two.
  for (uint16_t e = FindFirst("*.*", 0, rec); e == 0; e = FindNext(rec)) ++found;
  EXPECT_EQ(found, 2) << "a changed directory is read again";
  std::filesystem::remove_all(pc.HostPath('C', "work"));
  uint16_t h = 0;
  // clang-format off
  // what the program does                          error
  EXPECT_EQ(FindFirst("*.*", 0, rec),               kPathNotFound);
  EXPECT_EQ(CreateFile("NEW.TXT", 0, h),            kPathNotFound);
  EXPECT_EQ(MakeDir("SUB"),                         kPathNotFound);
  EXPECT_EQ(OpenFile("A.TXT", 0, h),                kPathNotFound);
  // clang-format on
  std::string cwd;
  // The current directory is remembered as text and is still reported after its folder is gone.
  // Changing to the root is the way out.
  EXPECT_EQ(GetCurrentDir(0, cwd), 0);
  EXPECT_EQ(cwd, "C:\\WORK");
  EXPECT_EQ(ChangeDir("\\"), 0);
}

TEST(Paths, BootsIntoTheStartDirectoryAndLeavesSearchesInTheDta) {
  // The start directory must exist before the PC boots.
  std::string root = testkit::MakeTempDir("kvn-boot");
  ASSERT_FALSE(root.empty());
  std::filesystem::create_directories(root + "/home/user");
  {
    // The inner block ends the PC before its root folder is removed below.
    testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = root}}, .startDir = "home/user"});
    std::string cwd;
    ASSERT_EQ(GetCurrentDir(0, cwd), 0);
    EXPECT_EQ(cwd, "C:\\HOME\\USER");
    pc.WriteHostFile('C', "home/user/data.bin", std::string(300, 'x'));
    SearchRec rec;
    ASSERT_EQ(FindFirst("*.BIN", 0, rec), 0);
    const uint8_t* dta = Mem(GetDta());
    EXPECT_EQ(dta[0x15], 0x20);
    // The size is stored low byte first: 300 is 0x2C in the first byte and 0x01 in the second. The
    // attribute sits at 0x15 and the zero-ended name at 0x1E, as DOS programs expect.
    EXPECT_EQ(dta[0x1A] | dta[0x1B] << 8, 300);
    EXPECT_STREQ(reinterpret_cast<const char*>(dta + 0x1E), "DATA.BIN");
  }
  testkit::RemoveTempDir(root);
}

}  // namespace
}  // namespace pc
