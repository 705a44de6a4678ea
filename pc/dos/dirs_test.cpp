/*
 * Checks the directory and drive calls against real host directories that the fixture sets up.
 * Results are read back through GetCurrentDir, through the host's own view of the files, or from
 * the error code. Several tests run their cases in order on one set of drives, so a row may depend
 * on the state left by the rows before it.
 */
#include "pc/dos/dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// Gives a failure as text, such as "error 15", so that one comparison covers both outcomes.
std::string Cwd(uint8_t drive = 0) {
  std::string out;
  uint16_t error = GetCurrentDir(drive, out);
  return error ? "error " + std::to_string(error) : out;
}

TEST(Dirs, StartsInTheDriveHoldingTheHostDirectory) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'E'}});
  pc.MakeDir('C', "Work Dir/src");
  BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = pc.Host('C')}, {.letter = 'E', .hostDir = pc.Host('E')}};
  options.hostCwd = pc.HostPath('C', "Work Dir/src");
  pc.Start(options);
  EXPECT_EQ(GetCurrentDrive(), 2);
  // "Work Dir" has no plain 8.3 form, so only the start and end of the path are compared and the
  // short name is left open.
  std::string mangled = Cwd();
  EXPECT_EQ(mangled.substr(0, 3), "C:\\");
  EXPECT_TRUE(mangled.ends_with("\\SRC")) << mangled;

  options.hostCwd = pc.HostPath('E', "");
  pc.Start(options);
  EXPECT_EQ(GetCurrentDrive(), 4);
  options.hostCwd = "/";
  pc.Start(options);
  EXPECT_EQ(GetCurrentDrive(), 2) << "outside every drive: the first drive's root";
  EXPECT_EQ(Cwd(), "C:\\");
}

TEST(Dirs, ChangesDirectoriesPerDriveNeverAboveTheRoot) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'D'}});
  pc.MakeDir('C', "dos/util");
  pc.MakeDir('D', "data");
  // clang-format off
  // change to                    error           then C:'s directory
  const struct { const char* path; uint16_t error; const char* cwd; } kCases[] = {
    {"\\DOS",                     0,              "C:\\DOS"},
    {"UTIL",                      0,              "C:\\DOS\\UTIL"},
    {"..\\..\\..\\..",            0,              "C:\\"},
    {"c:/dos/./util/",            0,              "C:\\DOS\\UTIL"},
    {"..",                        0,              "C:\\DOS"},
    {"\\NOWHERE",                 kPathNotFound,  "C:\\DOS"},
    {"D:\\DATA",                  0,              "C:\\DOS"},
    {"Q:\\",                      kInvalidDrive,  "C:\\DOS"},
    {"\\DOS\\UTIL\\A*",           kPathNotFound,  "C:\\DOS"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Each row starts from the directory the last one left: UTIL works only because C: is already
    // in \DOS, and a failed row must leave C: where it was.
    EXPECT_EQ(ChangeDir(c.path), c.error) << c.path;
    // Asks for C: by number, so the row for D: shows that C: has not moved.
    EXPECT_EQ(Cwd(3), c.cwd) << c.path;
  }
  EXPECT_EQ(Cwd(4), "D:\\DATA");
  // Here 3 is D:, since this call counts A: as 0, while Cwd(4) above counts it as 1. The 5 is the
  // least the call returns, though D: is only the fourth letter.
  EXPECT_EQ(SetCurrentDrive(3), 5);
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(Cwd(), "D:\\DATA") << "each drive keeps its own";
  SetCurrentDrive(20);
  EXPECT_EQ(GetCurrentDrive(), 3) << "a drive that is not there changes nothing";
  EXPECT_EQ(Cwd(9), "error 15");
}

TEST(Dirs, MakesAndRemovesDirectoriesAsDosDoes) {
  DosDrives pc;
  pc.Write('C', "full/f.txt", "");
  pc.Write('C', "file.txt", "");
  ASSERT_EQ(MakeDir("C:\\NewDirectoryName"), 0);
  struct stat st;
  EXPECT_EQ(stat(pc.HostPath('C', "newdirec").c_str(), &st), 0) << "cut to 8.3, lower case";
  // Makes the new directory current, which the row expecting kCurrentDirectory needs.
  ASSERT_EQ(ChangeDir("C:\\NEWDIREC"), 0);
  // clang-format off
  // operation  path                  error
  const struct { bool make; const char* path; uint16_t error; } kCases[] = {
    {true,      "C:\\NEWDIREC",       kAccessDenied},
    {true,      "C:\\NO\\NEW",        kPathNotFound},
    {true,      "C:\\BAD*",           kPathNotFound},
    {true,      "C:\\",               kAccessDenied},
    {true,      "C:\\A.B.C",          kPathNotFound},
    {false,     "C:\\FULL",           kAccessDenied},
    {false,     "C:\\NEWDIREC",       kCurrentDirectory},
    {false,     "C:\\FILE.TXT",       kAccessDenied},
    {false,     "C:\\MISSING",        kPathNotFound},
    {false,     "C:\\",               kAccessDenied},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(c.make ? MakeDir(c.path) : RemoveDir(c.path), c.error) << c.path;
  // The refused removal of FULL must not have touched what is in it.
  EXPECT_TRUE(pc.Exists('C', "full/f.txt"));
  // Leaves the directory first, as it can't be removed while current. The bare name is then taken
  // from the root.
  ChangeDir("\\");
  EXPECT_EQ(RemoveDir("NEWDIREC"), 0);
  EXPECT_FALSE(pc.Exists('C', "newdirec"));
}

TEST(Dirs, RefusesPathsLongerThanDosAllows) {
  DosDrives pc;
  // Six 8-character names make a directory path of 54 characters.
  std::string path;
  // Each round adds a backslash and eight letters, 6 * 9 = 54. The lengths below leave out "C:":
  // 54 + 11 = 65 is refused and 54 + 10 = 64 is accepted.
  for (int i = 0; i < 6; ++i) {
    path += "\\" + std::string(8, char('A' + i));
    ASSERT_EQ(MakeDir("C:" + path), 0) << path;
  }
  EXPECT_EQ(MakeDir("C:" + path + "\\1234567.AB"), kPathNotFound) << "65 characters";
  EXPECT_EQ(MakeDir("C:" + path + "\\123456.AB"), 0) << "exactly 64";
  uint16_t h = 0;
  // The file name takes the whole path past 64, yet it opens: the directory part alone is held to
  // that limit.
  EXPECT_EQ(CreateFile("C:" + path + "\\123456.AB\\F.TXT", 0, h), 0);
  CloseFile(h);
  EXPECT_EQ(CreateFile("C:" + path + "\\1234567.AB\\F.TXT", 0, h), kPathNotFound);

  // The caller's spelling counts too: 80 characters that come to a short name.
  std::string spelled = "C:\\" + std::string(74, 'X') + "\\..\\F";
  // 3 for "C:\", 74 for the X's and 5 for the rest. No directory of X's was made; the ".." cancels
  // it and leaves C:\F.
  ASSERT_EQ(spelled.size(), 82u);
  EXPECT_EQ(CreateFile(spelled, 0, h), 0) << "up to 127 by default";
  CloseFile(h);
  SetFullNameLimit(79);
  EXPECT_EQ(CreateFile(spelled, 0, h), kPathNotFound);
  EXPECT_EQ(CreateFile("C:\\" + std::string(70, 'X') + "\\..\\F", 0, h), 0) << "78 characters";
  CloseFile(h);
  // Puts the default back, so later tests aren't held to 79.
  SetFullNameLimit(127);
}

// Tells apart a drive whose host directory is missing, D:, and a letter that was never set up, Q:;
// neither is ready.
TEST(Dirs, ChecksDrivesAreThere) {
  DosDrives pc({{.letter = 'C'}, {.letter = 'D', .hostDir = "/nonexistent/kvn-drive"}});
  EXPECT_TRUE(DriveReady('C'));
  EXPECT_TRUE(DriveReady('c'));
  EXPECT_FALSE(DriveReady('D')) << "its host directory is missing";
  EXPECT_FALSE(DriveReady('Q'));
}

}  // namespace
}  // namespace pc
