#include "ovr/dir_and_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/host_names.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/panes_fixture_test.h"
#include "pc/console/headless.h"
#include "pc/dos/long_names.h"
#include "pc/machine/host_calls.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"
#include "tests/kit/test_pc.h"
#include "tests/kit/wait_answers.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
using testing::FileItem;

TEST(DirectoryToMake, TakesANameBelowTheTreeOrAFullPath) {
  struct Case {
    const char* typed;
    const char* tree;
    bool asTyped;
    const char* dir;
  };
  const Case cases[] = {
      {"new", "C:\\DOS", false, "C:\\DOS\\NEW"},
      {"a\\b\\", "C:\\", false, "C:\\A\\B"},
      {"\\top", "C:\\DOS", false, "C:\\TOP"},
      {"d:\\x\\y", "C:\\DOS", false, "D:\\X\\Y"},
      {"  sub  ", "C:\\", false, "C:\\SUB"},
      {"*.x", "C:\\", false, ""},
      {"", "C:\\", false, ""},
      {" My Projects\\2025\\ ", "C:\\PM2GGV~0", true, "C:\\PM2GGV~0\\My Projects\\2025"},
      {"\\Top Level", "D:\\SUB", true, "D:\\Top Level"},
      {"e:\\Mixed", "C:\\", true, "e:\\Mixed"},
      {"Any*", "C:\\", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryToMake(c.typed, c.tree, c.asTyped), c.dir) << c.typed;
}

// The panes over a root with three files, a directory and a directory
// named like a file; each wait for a key is answered with the next one and
// the two bottom rows are kept.
class Panes : public kvn::testing::PanesTest {
 protected:
  Panes() : PanesTest({.terminalRows = 25}) {
    pc_.MakeHostDir('C', "DOS");
    for (const char* f : {"A.TXT", "B.TXT", "C.COM"}) pc_.WriteHostFile('C', f, f);
    pc_.MakeHostDir('C', "D.TXT");
    fixture::ShowPanesAtRoot();
    TreePane()->ReadIfDue();
    FilePane()->SetMask("C:\\*.*", 0x3F);
    FilePane()->Read();
  }
  void Answer(std::vector<uint16_t> keys) { answers_.Answer(std::move(keys)); }
  // The keys that type `text`, then Enter.
  static std::vector<uint16_t> Typed(std::string_view text) {
    return testkit::Join({testkit::KeysFor(text), {kEnter}});
  }
  bool Seen(const std::string& text) const { return answers_.Seen(text); }

  testkit::WaitAnswers answers_{pc_, {1, 0}};
};

// The names in one folder of the host, as it spells them.
std::vector<std::string> HostNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// With the long-name services the host gets the levels as typed, blanks
// and case kept, and the tree's bar goes to the new directory by its 8.3
// name; without them DOS makes the name it takes, in lower case.
TEST_F(Panes, MakesTheDirectoryAsTypedAndPutsTheTreeBarOnIt) {
  Answer(Typed("New Folder\\Mixed Case"));
  EXPECT_TRUE(MakeDirectory());
  EXPECT_TRUE(Seen(" Make directory: "));
  EXPECT_FALSE(Seen("UNABLE TO MAKE"));
  EXPECT_TRUE(std::filesystem::is_directory(pc_.HostPath('C', "New Folder/Mixed Case")));
  std::string shortName;
  ASSERT_EQ(pc::LongNameForm("C:\\New Folder\\Mixed Case", pc::NameForm::Short, shortName), pc::kDosOk);
  EXPECT_NE(shortName, "C:\\New Folder\\Mixed Case");
  EXPECT_EQ(TreePane()->CurrentPath(), shortName);

  // A level that is there in another case is the one gone through.
  TreePane()->SetCurrent(1);
  Answer(Typed("new folder\\Deep"));
  EXPECT_TRUE(MakeDirectory());
  EXPECT_EQ(HostNamesIn(pc_.HostPath('C', "New Folder")), (std::vector<std::string>{"Deep", "Mixed Case"}));

  TreePane()->SetCurrent(1);
  kit::SetLongNamesForTesting(false);
  Answer(Typed("NEW\\DEEP"));
  EXPECT_TRUE(MakeDirectory());
  kit::SetLongNamesForTesting(std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(pc_.HostPath('C', "new/deep")));
  EXPECT_EQ(TreePane()->CurrentPath(), "C:\\NEW\\DEEP");
}

// ".." climbs no higher than the root: the directory is made where DOS
// puts it, said to be made, and the tree's bar goes to it.
TEST_F(Panes, MakesTheDirectoryADotDotPathComesTo) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\..\\..\\Top", "C:\\Top"},
      {"DOS\\..\\side", "C:\\side"},
  };
  for (auto [typed, made] : cases) {
    SCOPED_TRACE(typed);
    TreePane()->SetCurrent(1);
    Answer(Typed(typed));
    EXPECT_TRUE(MakeDirectory());
    EXPECT_FALSE(Seen("UNABLE TO MAKE"));
    EXPECT_TRUE(std::filesystem::is_directory(pc_.HostPath('C', std::string(made).substr(3))));
    EXPECT_EQ(TreePane()->CurrentPath(), kit::UpperCase(made));
  }
  // One that is there already is named so.
  TreePane()->SetCurrent(1);
  std::vector<uint16_t> keys = Typed("DOS\\..\\TOP");
  keys.push_back(kEnter);
  Answer(keys);
  EXPECT_FALSE(MakeDirectory());
  EXPECT_TRUE(Seen("C:\\TOP EXISTS ALREADY"));
}

TEST_F(Panes, SaysWhyADirectoryCannotBeMade) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"DOS", "C:\\DOS EXISTS ALREADY"},
      {"X*", "X* IS NOT A DIRECTORY NAME"},
      {"Q:\\NEW", "DRIVE Q: DOES NOT EXIST"},
      {"A.TXT\\SUB", "UNABLE TO MAKE C:\\A.TXT\\SUB"},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys = Typed(c.typed);
    // A second Enter, for the message that follows the refused name.
    keys.push_back(kEnter);
    Answer(keys);
    EXPECT_FALSE(MakeDirectory()) << c.typed;
    EXPECT_TRUE(Seen(c.shown)) << c.typed;
  }
  // The file was written with its own name as content, so this shows that trying to make A.TXT\SUB
  // left it untouched.
  EXPECT_EQ(pc_.ReadHostFile('C', "A.TXT"), "A.TXT");
}

// The host refuses the first level, or the disk fails it: the message
// says that, not what the levels below it met for want of it.
TEST_F(Panes, AFailedDirectorySaysItsOwnCause) {
  struct Case {
    int error;
    const char* shown;
  };
  for (Case c : {Case{EACCES, "UNABLE TO MAKE C:\\NEW\\SUB: ACCESS DENIED"},
                 Case{EIO, "UNABLE TO MAKE C:\\NEW\\SUB: WRITE FAULT"},
                 Case{EROFS, "UNABLE TO MAKE C:\\NEW\\SUB: WRITE PROTECTED"}}) {
    std::vector<uint16_t> keys = Typed("NEW\\SUB");
    keys.push_back(kEnter);
    Answer(keys);
    pc::hostcall::Reset();
    pc::hostcall::FailAt(pc::hostcall::Kind::Mkdir, 1, c.error);
    EXPECT_FALSE(MakeDirectory());
    pc::hostcall::Reset();
    EXPECT_TRUE(Seen(c.shown)) << c.shown;
    EXPECT_FALSE(Seen("PATH NOT FOUND"));
    EXPECT_FALSE(std::filesystem::exists(pc_.HostPath('C', "new")));
  }
}

TEST_F(Panes, AMaskMarksItsFilesAndTheSameMaskAgainUnmarksThem) {
  ASSERT_TRUE(MarkByMask("*.txt"));
  EXPECT_TRUE(FilePane()->Marked(FileItem("A.TXT")));
  EXPECT_TRUE(FilePane()->Marked(FileItem("B.TXT")));
  EXPECT_FALSE(FilePane()->Marked(FileItem("C.COM")));
  EXPECT_FALSE(FilePane()->Marked(FileItem("D.TXT")));  // a directory
  ASSERT_TRUE(MarkByMask("*.TXT"));
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
  EXPECT_FALSE(MarkByMask("C:\\*.TXT"));
  EXPECT_FALSE(MarkByMask("*.*C.*"));

  std::vector<uint16_t> keys(3, kit::key::kBackspace);  // the offered *.*
  for (uint16_t k : Typed("C.*")) keys.push_back(k);
  Answer(keys);
  SelectByMask(kFilePaneArg);
  EXPECT_TRUE(Seen(" Select: "));
  EXPECT_TRUE(FilePane()->Marked(FileItem("C.COM")));
  EXPECT_EQ(FilePane()->MarkedCount(), 1);
}

}  // namespace
}  // namespace kvn::ovr
