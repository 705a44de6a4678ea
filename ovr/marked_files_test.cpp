#include "ovr/marked_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/panes_fixture_test.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"
#include "tests/kit/test_pc.h"
#include "tests/kit/wait_answers.h"

namespace kvn::ovr {
namespace {

using kit::key::kEnter;
using kit::key::kEsc;
constexpr uint16_t kYes = 0x1579, kNo = 0x316E;
using testing::FileItem;
using testkit::Join;
using testkit::KeysFor;

// The main screen over a root with three files and a directory; the file
// pane lists the root. Each wait for input is answered with the next key
// and the bottom rows and question row are kept.
class Marked : public kvn::testing::PanesTest {
 protected:
  Marked() : PanesTest({.drives = {{.letter = 'C'}, {.letter = 'D'}}, .terminalRows = 25}) {
    Config().SkipSameFiles = 1;
    pc_.MakeHostDir('C', "DOS");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) pc_.WriteHostFile('C', f, std::string("file ") + f);
    fixture::ShowPanesAtRoot();
    List("C:\\*.*");
  }
  void List(const std::string& mask) {
    FilePane()->SetMask(mask, 0x3F);
    FilePane()->Read();
  }
  void Mark(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_TRUE(FilePane()->SetMarked(FileItem(n), true)) << n;
  }
  void Answer(std::vector<uint16_t> keys) { answers_.Answer(std::move(keys)); }
  bool Seen(const std::string& text) const { return answers_.Seen(text); }
  bool Host(const std::string& relative) const { return std::filesystem::exists(pc_.HostPath('C', relative)); }

  testkit::WaitAnswers answers_{pc_, {8, 1, 0}};
};

TEST_F(Marked, CopiesThreeFilesIntoANewDirectoryAndUnmarksThem) {
  Mark({"A.TXT", "B.TXT", "C.TXT"});
  Answer(Join({{kYes}, KeysFor("C:\\NEW\\DEST"), {kEnter, kYes}}));
  const uint8_t r = CopyMarked();
  EXPECT_TRUE(r & kFilesChanged);
  EXPECT_TRUE(Seen("Auto overwrite copied files without prompt ?"));
  EXPECT_TRUE(Seen(" Example: C:\\DOS "));
  EXPECT_TRUE(Seen(" Copy \u221A to ? "));
  EXPECT_TRUE(Seen(" C:\\NEW\\DEST * "));
  EXPECT_TRUE(Seen("* Make new directory ?"));
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_TRUE(Host(std::string("new/dest/") + f)) << f;
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
  EXPECT_EQ(Config().CopyTarget.Get(), "C:\\NEW\\DEST\\C.TXT");
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
  for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_TRUE(Host(f));  // the sources stay

  // The next copy offers the directory alone.
  Mark({"A.TXT"});
  Answer({kEsc});
  CopyMarked();
  Answer(Join({{kYes}, {kEsc}}));
  CopyMarked();
  EXPECT_TRUE(Seen("C:\\NEW\\DEST "));
  EXPECT_FALSE(Seen("C:\\NEW\\DEST\\C.TXT"));
  EXPECT_EQ(FilePane()->MarkedCount(), 1);  // Esc before any file
}

TEST_F(Marked, NoToTheNewDirectoryOrAFailedOneTouchesNoFile) {
  pc_.WriteHostFile('C', "FILE", "a file");
  List("C:\\*.*");
  for (const char* dest : {"C:\\NOPE", "C:\\FILE\\SUB"}) {
    SCOPED_TRACE(dest);
    Mark({"A.TXT", "B.TXT"});
    const int bells = pc::headless::BellCount();
    const bool make = std::string(dest) != "C:\\NOPE";
    std::vector<uint16_t> keys = Join({{kYes}, KeysFor(dest), {kEnter, make ? kYes : kNo}});
    if (make) keys.push_back(kEnter);  // the message
    Answer(keys);
    CopyMarked();
    if (make) {
      EXPECT_TRUE(Seen("UNABLE TO MAKE C:\\FILE\\SUB"));
    }
    EXPECT_EQ(FilePane()->MarkedCount(), 2);
    EXPECT_FALSE(Host("nope"));
    EXPECT_EQ(pc_.ReadHostFile('C', "FILE"), "a file");
    EXPECT_EQ(pc::headless::BellCount(), bells + (make ? 1 : 0));
    Config().CopyTarget.Set("");
  }
}

TEST_F(Marked, EscBetweenFilesStopsAndLeavesTheRestMarked) {
  pc_.MakeHostDir('C', "OUT");
  Mark({"A.TXT", "B.TXT", "C.TXT"});
  // Esc waits as type-ahead while the first file is copied.
  const std::vector<uint16_t> keys = Join({{kYes}, KeysFor("C:\\OUT"), {kEnter}});
  size_t next = 0;
  pc::headless::SetWaitHook([&] {
    if (next >= keys.size()) return false;
    if (next + 1 < keys.size()) {
      pc_.Key(keys[next++]);
    } else {
      // The last key, and an Esc right behind it in the keyboard buffer.
      pc::StuffKey(keys[next++]);
      pc::StuffKey(kEsc);
    }
    return true;
  });
  CopyMarked();
  EXPECT_TRUE(Host("OUT/a.txt"));
  EXPECT_FALSE(Host("OUT/b.txt"));
  EXPECT_FALSE(FilePane()->Marked(FileItem("A.TXT")));
  EXPECT_TRUE(FilePane()->Marked(FileItem("B.TXT")));
  EXPECT_TRUE(FilePane()->Marked(FileItem("C.TXT")));
}

TEST_F(Marked, MovedFilesLeaveTheListAndTheOthersStayUnmarked) {
  pc_.MakeHostDir('C', "OUT");
  pc_.WriteHostFile('C', "OUT/B.TXT", "an older b");
  Mark({"A.TXT", "B.TXT", "C.TXT"});
  // Ask each: NO for B.TXT, whose name is taken.
  Answer(Join({{kNo}, KeysFor("C:\\OUT"), {kEnter, kNo}}));
  const uint8_t r = MoveMarked();
  EXPECT_TRUE(r & kFilesChanged);
  EXPECT_TRUE(Seen("Auto overwrite moved files without prompt ?"));
  EXPECT_EQ(FileItem("A.TXT"), 0);
  EXPECT_EQ(FileItem("C.TXT"), 0);
  ASSERT_NE(FileItem("B.TXT"), 0);
  EXPECT_FALSE(FilePane()->Marked(FileItem("B.TXT")));
  EXPECT_TRUE(Host("OUT/a.txt"));
  EXPECT_TRUE(Host("OUT/c.txt"));
  EXPECT_EQ(pc_.ReadHostFile('C', "OUT/B.TXT"), "an older b");
  EXPECT_EQ(pc_.ReadHostFile('C', "B.TXT"), "file B.TXT");
}

TEST_F(Marked, MovesTheCurrentFileAfterItsOwnPrompt) {
  FilePane()->SetCurrent(FileItem("B.TXT"));
  Answer(Join({KeysFor("D:"), {kEnter}}));
  MoveOneFile();
  EXPECT_TRUE(Seen(" Move B.TXT to ? "));
  EXPECT_EQ(Config().CopyTarget.Get(), "D:B.TXT");  // a drive alone takes no backslash
  EXPECT_EQ(FileItem("B.TXT"), 0);
  EXPECT_FALSE(Host("B.TXT"));
  EXPECT_EQ(pc_.ReadHostFile('D', "b.txt"), "file B.TXT");

  // A directory under the bar: nothing asked.
  FilePane()->SetCurrent(FileItem("DOS"));
  Answer({});
  MoveOneFile();
  EXPECT_FALSE(Seen(" Move "));
}

TEST_F(Marked, DeletesTheMarkedFilesAfterTheCaution) {
  Mark({"A.TXT", "C.TXT"});
  // Ask each: YES for A, NO for C.
  Answer({kNo, kYes, kNo});
  const uint8_t r = DeleteMarked();
  EXPECT_TRUE(r & kFilesChanged);
  EXPECT_TRUE(Seen("* * *   C  A  U  T  I  O  N   * * *"));
  EXPECT_TRUE(Seen("Auto trash/delete files ?"));
  EXPECT_FALSE(Host("A.TXT"));
  EXPECT_TRUE(Host("C.TXT"));
  EXPECT_EQ(FileItem("A.TXT"), 0);
  EXPECT_FALSE(FilePane()->Marked(FileItem("C.TXT")));
  EXPECT_TRUE(Host("B.TXT"));

  Mark({"B.TXT"});
  Answer({kEsc});
  DeleteMarked();
  EXPECT_TRUE(Host("B.TXT"));
  EXPECT_TRUE(FilePane()->Marked(FileItem("B.TXT")));
}

// A destination through ".." is the directory it comes to: one that is
// there is taken without a question, and a new one is named as it will be.
TEST_F(Marked, ADestinationThroughDotDotIsTheDirectoryItComesTo) {
  pc_.MakeHostDir('D', "SUB");
  Mark({"A.TXT", "B.TXT"});
  Answer(Join({{kYes}, KeysFor("D:\\SUB\\.."), {kEnter}}));
  MoveMarked();
  EXPECT_FALSE(Seen("Make new directory")) << "D:\\SUB\\.. is D:\\";
  EXPECT_EQ(pc_.ReadHostFile('D', "a.txt"), "file A.TXT");
  EXPECT_EQ(pc_.ReadHostFile('D', "b.txt"), "file B.TXT");
  EXPECT_EQ(FileItem("A.TXT"), 0);

  FilePane()->SetCurrent(FileItem("C.TXT"));
  Config().CopyTarget.Set("");
  Answer(Join({KeysFor("D:\\SUB\\..\\..\\NEW\\"), {kEnter, kYes}}));
  CopyCurrentFile(0);
  EXPECT_TRUE(Seen(" D:\\NEW * ")) << (answers_.Screens().empty() ? "" : answers_.Screens().back());
  EXPECT_EQ(pc_.ReadHostFile('D', "new/c.txt"), "file C.TXT");
  EXPECT_FALSE(Seen("UNABLE TO MAKE"));
}

TEST_F(Marked, RefusesADestinationThatIsTheSourceDirectoryOrNoDirectory) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"C:\\", "IS WHERE THE FILES ARE"},
      {"C:\\*.*", "IS NOT A DIRECTORY NAME"},
      {"Q:\\X", "DRIVE Q: DOES NOT EXIST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Mark({"A.TXT"});
    Answer(Join({{kYes}, KeysFor(c.typed), {kEnter, kEnter}}));
    CopyMarked();
    EXPECT_TRUE(Seen(c.shown));
    EXPECT_TRUE(FilePane()->Marked(FileItem("A.TXT")));
    Config().CopyTarget.Set("");
  }
}

TEST_F(Marked, TheTreeCopiesEveryFileOfItsDirectory) {
  pc_.WriteHostFile('C', "DOS/X.COM", "x");
  pc_.WriteHostFile('C', "DOS/Y.COM", "y");
  TreePaneList& tree = *TreePane();
  tree.ReadIfDue();
  uint16_t dos = 0;
  for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
    if (tree.Tree().EntryPath(i) == "C:\\DOS") dos = i;
  ASSERT_NE(dos, 0);
  tree.SetCurrent(dos);
  Answer(Join({{kYes}, KeysFor("C:\\COPY"), {kEnter, kYes}}));
  CopyMoveDirectory(false);
  EXPECT_EQ(pc_.ReadHostFile('C', "copy/x.com"), "x");
  EXPECT_EQ(pc_.ReadHostFile('C', "copy/y.com"), "y");
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
}

}  // namespace
}  // namespace kvn::ovr
