/*
 * Tests the DOS services and the environment blocks against a simulated PC whose drives are
 * folders on the host. Each test builds its own TestPc, puts files into it from the host side and
 * then asks through DOS names, so the mapping between the two is tested as well. The PATH tests
 * first install an enlarged environment through UsePath. The block tests work on EnvRec values
 * directly and release what they allocate.
 */
#include "kit/dos_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "kit/environment.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/program/environment.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

testkit::PcSetup TwoDrives() {
  testkit::PcSetup s;
  s.drives = {{.letter = 'C'}, {.letter = 'D', .label = "DATA"}};
  return s;
}

// Gives the program a roomier copy of its environment with PATH set.
void UsePath(const std::string& path, uint16_t size = 1024) {
  // The order counts: the copy brings the old variables over, PATH is then set in the copy, and
  // the block becomes current last, when it is complete. A failed ASSERT leaves this helper but
  // not the test that called it.
  EnvRec fresh;
  ASSERT_TRUE(NewEnvironment(fresh, size));
  ASSERT_TRUE(CopyEnvironment(CurrentEnvironment(), fresh));
  ASSERT_TRUE(SetEnvVar(fresh, "PATH", path));
  MakeCurrentEnvironment(fresh);
}

TEST(DosServices, FileExistsOnlyForFiles) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "kvn.exe", "MZ");
  pc.MakeHostDir('C', "bin");
  struct Case {
    const char* name;
    bool file, dir;
  };
  // The root counts as a directory. The empty name and the name on the missing drive Q are neither
  // file nor directory, so both questions answer false.
  const Case cases[] = {{"C:\\KVN.EXE", true, false}, {"kvn.exe", true, false},       {"C:\\BIN", false, true},
                        {"C:\\", false, true},        {"C:\\NONE.EXE", false, false}, {"", false, false},
                        {"Q:\\KVN.EXE", false, false}};
  // Cleared first, so that the check after the loop sees what the questions themselves left
  // behind.
  pc::SetDosError(0);
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.name), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(c.name), c.dir) << c.name;
  }
  EXPECT_EQ(pc::DosError(), 0);  // questions leave no error pending
}

TEST(DosServices, FindOnPathLooksHereFirstThenAlongPath) {
  testkit::TestPc pc(TwoDrives());
  pc.WriteHostFile('C', "kvn.exe", "MZ");
  pc.WriteHostFile('C', "bin/pkzip.exe", "MZ");
  pc.WriteHostFile('C', "bin/kvn.exe", "MZ");
  pc.WriteHostFile('D', "tools/lharc.exe", "MZ");
  pc.MakeHostDir('C', "bin/sub.exe");
  // One PATH with a missing folder, a blank before an entry, a closing backslash and an empty
  // entry. LHARC.EXE must come back as D:\TOOLS\LHARC.EXE, without the blank and without a doubled
  // backslash.
  UsePath("C:\\NOPE; D:\\TOOLS\\;;C:\\BIN");
  struct Case {
    const char* name;
    bool found;
    const char* full;
  };
  // KVN.EXE is in the root and in BIN, and the root wins as the current directory. SUB.EXE is a
  // folder and does not count. A name with its own directory is not looked for along PATH:
  // C:\NOPE\PKZIP.EXE fails although BIN holds a PKZIP.EXE.
  const Case cases[] = {
      {"KVN.EXE", true, "C:\\KVN.EXE"},
      {"pkzip.exe", true, "C:\\BIN\\PKZIP.EXE"},
      {"LHARC.EXE", true, "D:\\TOOLS\\LHARC.EXE"},
      {"PKUNZIP.EXE", false, ""},
      {"SUB.EXE", false, ""},
      {"", false, ""},
      {"C:\\NOPE\\PKZIP.EXE", false, ""},
      {"C:\\BIN\\PKZIP.EXE", true, "C:\\BIN\\PKZIP.EXE"},
  };
  for (const Case& c : cases) {
    // A value that must be gone afterwards: a search that finds nothing has to empty the string.
    std::string full = "stale";
    EXPECT_EQ(FindOnPath(c.name, full), c.found) << c.name;
    EXPECT_EQ(full, c.full) << c.name;
  }
}

// A long PATH of missing and unreadable folders, a folder of many entries,
// one of links to folders and one whose link leads back to itself: the
// program is found where it is, and a name that is nowhere is not.
TEST(DosServices, FindOnPathGetsThroughALongPathOfBadFolders) {
  testkit::TestPc pc;
  const int kBig = 20000;
  std::string big = pc.HostPath('C', "b");
  pc.MakeHostDir('C', "b");
  for (int i = 0; i < kBig; ++i) {
    std::string name = big + "/entry" + std::to_string(i) + (i % 2 ? ".txt" : "");
    FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  ASSERT_EQ(chmod((big + "/entry8").c_str(), 0755), 0);  // a host program
  pc.MakeHostDir('C', "f");
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(symlink("..", (pc.HostPath('C', "f") + "/up" + std::to_string(i)).c_str()), 0);
  pc.MakeHostDir('C', "l");
  ASSERT_EQ(symlink("loop", (pc.HostPath('C', "l") + "/loop").c_str()), 0);
  ASSERT_EQ(symlink(".", (pc.HostPath('C', "l") + "/self").c_str()), 0);
  pc.MakeHostDir('C', "s");
  pc.WriteHostFile('C', "last/pkzip.exe", "MZ");
  std::string path;
  for (int i = 0; i < 200; ++i) {
    // Five spellings in turn: from the root, relative, relative to drive C, the folder that is
    // closed below, and a missing one such as N4. The 200 entries and C:\LAST come to 665
    // characters, which fits the 1024 bytes UsePath asks for.
    const char* kinds[] = {"\\B", "F", "C:L", "\\S", "N"};  // folders of C:\\, the current one
    path += std::string(kinds[i % 5]) + (i % 5 == 4 ? std::to_string(i) : "") + ";";
  }
  path += "C:\\LAST";
  UsePath(path);
  // Closed only now, when the set-up is done. The checks from here on are EXPECTs, so a failed one
  // still reaches the line that gives the rights back.
  ASSERT_EQ(chmod(pc.HostPath('C', "s").c_str(), 0), 0);
  std::string full;
  EXPECT_TRUE(FindOnPath("PKZIP.EXE", full));
  EXPECT_EQ(full, "C:\\LAST\\PKZIP.EXE");
  EXPECT_FALSE(FindOnPath("LHARC.EXE", full));
  EXPECT_TRUE(FindOnPath("ENTRY5.TXT", full));
  EXPECT_EQ(full, "C:\\B\\ENTRY5.TXT");
  EXPECT_TRUE(FindOnPath("ENTRY8.EXE", full)) << "a program without a dot shows as EXE";
  chmod(pc.HostPath('C', "s").c_str(), 0755);
}

TEST(DosServices, DrivesAndVolumeLabels) {
  testkit::TestPc pc(TwoDrives());
  EXPECT_EQ(CurrentDriveLetter(), 'C');
  EXPECT_TRUE(DriveValid('C'));
  EXPECT_TRUE(DriveValid('d'));
  EXPECT_FALSE(DriveValid('Q'));
  EXPECT_FALSE(DriveValid('1'));
  std::string label;
  EXPECT_EQ(ReadVolumeLabel('D', label), 0);
  EXPECT_EQ(label, "DATA");
  // The label still holds DATA from drive D, so the empty string below shows that a failed call
  // clears it.
  EXPECT_EQ(ReadVolumeLabel('C', label), pc::kNoMoreFiles);
  EXPECT_EQ(label, "");
  EXPECT_EQ(ReadVolumeLabel('Q', label), pc::kInvalidDrive);
  EXPECT_TRUE(SelectDrive('D'));
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  EXPECT_FALSE(SelectDrive('Q'));
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  std::string full;
  EXPECT_TRUE(FullPathName("x.txt", full));
  EXPECT_EQ(full, "D:\\X.TXT");
}

TEST(EnvironmentBlocks, SetReplaceRemoveAndKeepTheProgramName) {
  testkit::TestPc pc;
  EnvRec env;
  ASSERT_TRUE(NewEnvironment(env, 64));
  // The block may be larger than asked for, but not smaller.
  EXPECT_GE(env.size, 64);
  ASSERT_TRUE(SetEnvProgramName(env, "C:\\KVN.EXE"));
  ASSERT_TRUE(SetEnvVar(env, "PATH", "C:\\DOS"));
  ASSERT_TRUE(SetEnvVar(env, "PROMPT", "$P$G"));
  // The name is matched without regard to case, and the entry keeps its place but takes the new
  // spelling, as the list below shows.
  ASSERT_TRUE(SetEnvVar(env, "path", "C:\\BIN"));  // the same variable
  EXPECT_EQ(EnvStrings(env), (std::vector<std::string>{"path=C:\\BIN", "PROMPT=$P$G"}));
  EXPECT_EQ(GetEnvVar(env, "Path"), "C:\\BIN");
  EXPECT_EQ(EnvProgramName(env), "C:\\KVN.EXE");
  // An empty value removes the variable instead of storing an empty one.
  ASSERT_TRUE(SetEnvVar(env, "PATH", ""));
  EXPECT_EQ(EnvStrings(env), (std::vector<std::string>{"PROMPT=$P$G"}));
  // Refused, and the block stays as it was.
  EXPECT_FALSE(SetEnvVar(env, "A=B", "1"));
  EXPECT_FALSE(SetEnvVar(env, "", "1"));
  EXPECT_FALSE(SetEnvVar(env, "BIG", std::string(200, 'x')));
  EXPECT_EQ(EnvStrings(env), (std::vector<std::string>{"PROMPT=$P$G"}));
  EXPECT_EQ(EnvProgramName(env), "C:\\KVN.EXE");
  // "PROMPT=$P$G\0" "\0" 01 00 "C:\KVN.EXE\0"
  EXPECT_EQ(EnvironmentUsed(env), 12 + 1 + 2 + 11);
  DisposeEnvironment(env);
  EXPECT_EQ(env.seg, 0);
}

TEST(EnvironmentBlocks, ACopyMadeCurrentIsWhatDosSees) {
  testkit::TestPc pc;
  EnvRec old = CurrentEnvironment();
  ASSERT_NE(old.seg, 0);
  EnvRec small;
  ASSERT_TRUE(NewEnvironment(small, 16));
  // Makes sure the refusal below is for lack of room: the source must really be larger than the
  // small block.
  ASSERT_GT(EnvironmentUsed(old), small.size);
  EXPECT_FALSE(CopyEnvironment(old, small));
  EXPECT_TRUE(EnvStrings(small).empty());
  DisposeEnvironment(small);
  EnvRec copy;
  ASSERT_TRUE(NewEnvironment(copy, uint16_t(EnvironmentUsed(old) + 200)));
  ASSERT_TRUE(CopyEnvironment(old, copy));
  EXPECT_EQ(EnvStrings(copy), EnvStrings(old));
  EXPECT_EQ(EnvProgramName(copy), EnvProgramName(old));
  ASSERT_TRUE(SetEnvVar(copy, "PROMPT", "$_KVN$G"));
  MakeCurrentEnvironment(copy);
  EXPECT_EQ(pc::GetEnv("PROMPT"), "$_KVN$G");
  EXPECT_EQ(pc::ReadEnvironment().programName, EnvProgramName(old));
  // The old block is made current before the copy is released; otherwise the program's environment
  // would lie in freed memory.
  MakeCurrentEnvironment(old);
  DisposeEnvironment(copy);
  EXPECT_EQ(pc::GetEnv("PROMPT"), "");
}

}  // namespace
}  // namespace kit
