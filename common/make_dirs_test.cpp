#include "common/make_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

// Directories the program makes get lower-case host names.
bool HostDir(const testkit::TestPc& pc, std::string_view relative) {
  struct stat st;
  return stat(pc.HostPath('C', relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(DirExists, AnswersForRootsDirectoriesFilesAndMissingNames) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "TOOLS");
  pc.WriteHostFile('C', "FILE.TXT", "x");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\", true},          {"C:", true},        {"C:\\TOOLS", true}, {"c:\\tools", true},
      {"C:\\FILE.TXT", false}, {"C:\\NONE", false}, {"Q:\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DirExists(c.path), c.exists) << c.path;
}

TEST(DirExists, LooksAtTheFirst67CharactersAndLeavesThePendingError) {
  testkit::TestPc pc;
  // A directory of 66 characters (the most DOS allows), so the first 67
  // of the 70 below end in its backslash.
  std::string dir = "C:";
  std::string host;
  for (const char* name : {"ABCDEFG1", "ABCDEFG2", "ABCDEFG3", "ABCDEFG4", "ABCDEFG5", "ABCDEFG6.XY", "ABCDEF"}) {
    dir += std::string("\\") + name;
    host += (host.empty() ? "" : "/") + std::string(name);
    pc.MakeHostDir('C', host);
  }
  ASSERT_EQ(dir.size(), 66u);
  ASSERT_TRUE(DirExists(dir));
  pc::SetDosError(pc::kAccessDenied);
  EXPECT_TRUE(DirExists(dir + "\\XYZ"));  // 70 characters: XYZ is never looked at
  EXPECT_EQ(pc::DosError(), pc::kAccessDenied);
  EXPECT_FALSE(DirExists(dir.substr(0, 65) + "Q\\XYZ"));
}

TEST(MakeDirs, CreatesEveryMissingLevelInOrder) {
  testkit::TestPc pc;
  MakeDirs("C:\\A\\B\\C");
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "a/b/c"));

  MakeDirs("C:\\KVNDIR\\");  // the trailing backslash is no empty level
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "kvndir"));

  for (const char* root : {"C:\\", "C:"}) {
    MakeDirs(root);
    EXPECT_EQ(pc::DosError(), 0) << root;
  }
  MakeDirs("C:\\A\\B");  // all there already
  EXPECT_EQ(pc::DosError(), 0);
}

TEST(MakeDirs, GoesOnAfterAFailureAndLeavesTheLastCode) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "FILE", "keep");
  // A level that is a file: it cannot be made, nor anything below it.
  MakeDirs("C:\\FILE\\SUB");
  EXPECT_NE(pc::DosError(), 0);
  EXPECT_EQ(pc.ReadHostFile('C', "FILE"), "keep");

  MakeDirs("C:\\FILE");
  EXPECT_EQ(pc::DosError(), pc::kAccessDenied);

  // A first level of three characters or fewer without a drive is never
  // made by the walk.
  MakeDirs("ABC\\X");
  EXPECT_EQ(pc::DosError(), pc::kPathNotFound);
  EXPECT_FALSE(HostDir(pc, "abc"));

  // Levels made before the failure stay.
  ASSERT_EQ(pc::MakeDir("C:\\TOP"), 0);
  pc.WriteHostFile('C', "top/MID", "file");
  MakeDirs("C:\\NEW\\TOP\\MID\\LOW");
  EXPECT_EQ(pc::DosError(), 0);  // a different path: all made
  MakeDirs("C:\\TOP\\MID\\LOW\\DEEPER");
  EXPECT_NE(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "new/top/mid/low"));
}

// ".." as DOS takes it, inside the drive: never above its root.
TEST(DirExists, TakesDotDotAsDosDoes) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "SUB/DEEP");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\SUB\\..", true},        {"C:\\SUB\\..\\", true},
      {"C:\\SUB\\DEEP\\..", true},  {"C:\\SUB\\DEEP\\..\\..\\..", true},
      {"C:\\..\\SUB", true},        {"C:\\SUB\\.\\DEEP", true},
      {"C:\\SUB\\..\\NONE", false}, {"C:\\..\\..\\NONE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DirExists(c.path), c.exists) << c.path;
}

// A path through ".." makes the directory it comes to, and only that one:
// above the root there is nothing to make, and the walk says no failure.
TEST(MakeDirs, MakesTheDirectoryADotDotPathComesTo) {
  testkit::TestPc pc;
  pc.MakeHostDir('C', "SUB");
  MakeDirs("C:\\..\\..\\NEW");
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "new"));
  MakeDirs("C:\\SUB\\..\\TWO\\THREE\\");
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "two/three"));
  MakeDirs("C:\\SUB\\..");  // the root: nothing to make
  EXPECT_EQ(pc::DosError(), 0);

  // The question names the directory itself; one that is there asks none.
  EXPECT_EQ(ConfirmTargetDir("C:\\SUB\\..\\"), TargetDir::Ready);
  pc.Key(testkit::KeyFor('n'));
  EXPECT_EQ(ConfirmTargetDir("C:\\SUB\\..\\FOUR\\", {.blankOnDecline = false}), TargetDir::Declined);
  EXPECT_EQ(pc.Text(kit::ScreenHeight(), 1, 11), " C:\\FOUR * ");
}

// Paths of host names: found by host names, 8.3 names or either case, and
// every missing level made under its name as written, case kept.
TEST(HostDirs, FindAndMakeLevelsUnderTheirNamesAsWritten) {
  testkit::TempDir other;
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D', .hostDir = other.Path()}}});
  pc.MakeHostDir('C', "My Documents");
  pc.WriteHostFile('C', "a file", "x");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\", true},
      {"C:", true},
      {"C:\\My Documents", true},
      {"c:\\my documents\\", true},
      {"C:\\a file", false},
      {"C:\\My Documents\\..\\..", true},
      {"C:\\Nowhere", false},
      {"Q:\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HostDirExists(c.path), c.exists) << c.path;
  MakeHostDirs("C:\\My Documents\\Projects 2025\\Draft Copies");
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(HostDir(pc, "My Documents/Projects 2025/Draft Copies"));
  // A ".." at the root stays there, as DOS has it.
  MakeHostDirs("D:\\Sub\\..\\..\\New One");
  EXPECT_EQ(pc::DosError(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(pc.HostPath('D', "New One")));
  EXPECT_EQ(HostDirToShow("D:\\Sub\\..\\..\\New One"), "D:\\New One");
  EXPECT_EQ(HostDirToShow("C:\\My Documents"), "C:\\My Documents");
  // A file in the way: the level fails with the reason, nothing else made.
  MakeHostDirs("C:\\a file\\below");
  EXPECT_NE(pc::DosError(), 0);
  EXPECT_EQ(pc.ReadHostFile('C', "a file"), "x");
}

TEST(ConfirmTargetDir, AsksOnTheBottomRowAndMakesTheDirectoryOnYes) {
  testkit::TestPc pc;
  pc.Key(testkit::KeyFor('y'));
  EXPECT_EQ(ConfirmTargetDir("C:\\NEW\\DIR\\"), TargetDir::Ready);
  EXPECT_TRUE(HostDir(pc, "new/dir"));
  EXPECT_EQ(pc.Text(kit::ScreenHeight(), 1, 80), std::string(80, ' '));
  EXPECT_EQ(pc.Attr(kit::ScreenHeight(), 1), 0x07);

  // There already: no question at all.
  EXPECT_EQ(ConfirmTargetDir("C:\\NEW\\DIR\\"), TargetDir::Ready);
}

TEST(ConfirmTargetDir, ShowsTheDirectoryAndGivesUpOnNoEscOrAFailedCreation) {
  testkit::TestPc pc;
  pc.WriteHostFile('C', "FILE", "keep");
  pc.Key(testkit::KeyFor('n'));
  EXPECT_EQ(ConfirmTargetDir("C:\\NOPE\\", {.blankOnDecline = false}), TargetDir::Declined);
  EXPECT_EQ(pc.Text(kit::ScreenHeight(), 1, 11), " C:\\NOPE * ");
  EXPECT_EQ(pc.Attrs(kit::ScreenHeight(), 1, 3), "4E 4E 4E");
  EXPECT_FALSE(HostDir(pc, "nope"));

  pc.Key(kit::key::kEsc);
  EXPECT_EQ(ConfirmTargetDir("C:\\NOPE\\"), TargetDir::Declined);
  EXPECT_EQ(pc.Text(kit::ScreenHeight(), 1, 80), std::string(80, ' '));

  const int bells = pc::headless::BellCount();
  pc.Key(testkit::KeyFor('y'));
  EXPECT_EQ(ConfirmTargetDir("C:\\FILE\\"), TargetDir::Failed);
  EXPECT_EQ(pc::headless::BellCount(), bells + 1);
  EXPECT_EQ(pc.ReadHostFile('C', "FILE"), "keep");
}

}  // namespace
}  // namespace common
