/*
 * Checks the path routines against fixed DOS paths. One table runs each path through all four
 * splitting routines, and the later tests cover the trailing backslash, the length limit of a file
 * part, and adding or replacing extensions. No state passes from one test to another.
 */
#include "kit/paths.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// The rows cover roots, bare drives, trailing backslashes, dots in directory names and the empty
// path. "ARCH.TAR.GZIP" shows that NamePart stops at the first dot while ExtPart starts after the
// last one and keeps three characters, giving "ARCH" and "GZI".
TEST(PathRoutines, SplitDosPathsAsTheProgramsExpect) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    const char* name;
    const char* ext;
  };
  // clang-format off
  //   path                        DirPart        FilePart      NamePart   ExtPart
  const Case cases[] = {
    {"C:\\KVNDIR\\KVN.EXE",        "C:\\KVNDIR",  "KVN.EXE",    "KVN",     "EXE"},
    {"C:\\KVN.EXE",                "C:\\",        "KVN.EXE",    "KVN",     "EXE"},
    {"C:KVN.EXE",                  "C:",          "KVN.EXE",    "KVN",     "EXE"},
    {"\\README",                   "\\",          "README",     "README",  ""},
    {"README",                     "",            "README",     "README",  ""},
    {"C:\\",                       "C:\\",        "",           "",        ""},
    {"C:",                         "C:",          "",           "",        ""},
    {"C:\\KVNDIR\\",               "C:\\KVNDIR",  "",           "",        ""},
    {"C:\\A.B\\FILE",              "C:\\A.B",     "FILE",       "FILE",    ""},
    {"C:\\DIR\\ARCH.TAR.GZIP",     "C:\\DIR",     "ARCH.TAR.GZIP", "ARCH", "GZI"},
    {"A:\\X.",                     "A:\\",        "X.",         "X",       ""},
    {"",                           "",            "",           "",        ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The path is streamed into each check so that a failure inside the loop tells which row it
    // came from.
    EXPECT_EQ(DirPart(c.path), c.dir) << c.path;
    EXPECT_EQ(FilePart(c.path), c.file) << c.path;
    EXPECT_EQ(NamePart(c.path), c.name) << c.path;
    EXPECT_EQ(ExtPart(c.path), c.ext) << c.path;
  }
}

TEST(PathRoutines, AddBackslashLeavesRootsAndDrivesAlone) {
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("C:"), "C:");
  EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddBackslash("C:\\KVNDIR"), "C:\\KVNDIR\\");
  // DirPart after AddBackslash drops one trailing backslash but keeps a root's.
  EXPECT_EQ(DirPart(AddBackslash("C:\\KVNDIR\\")), "C:\\KVNDIR");
  EXPECT_EQ(DirPart(AddBackslash("C:\\")), "C:\\");
}

// Of 70 letters the first 64 remain; the cut is made at the end of the name.
TEST(PathRoutines, FilePartStopsAtSixtyFourCharacters) {
  std::string longName(70, 'N');
  EXPECT_EQ(FilePart("C:\\" + longName), std::string(64, 'N'));
}

// The dot in "DIR.X" must survive, because only a dot after the last separator starts an
// extension.
TEST(PathRoutines, ExtensionsAreReplacedOrAddedInTheLastComponentOnly) {
  EXPECT_EQ(ForceExtension("C:\\DIR.X\\FILE", "BAK"), "C:\\DIR.X\\FILE.BAK");
  EXPECT_EQ(ForceExtension("FILE.TXT", "BAK"), "FILE.BAK");
  EXPECT_EQ(DefaultExtension("APPS", "LST"), "APPS.LST");
  EXPECT_EQ(DefaultExtension("APPS.OLD", "LST"), "APPS.OLD");
  EXPECT_TRUE(HasWildcards("C:\\*.*"));
  EXPECT_FALSE(HasWildcards("C:\\KVN.EXE"));
}

}  // namespace
}  // namespace kit
