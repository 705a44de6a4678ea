#include "ovr/marked_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "ovr/date_time_attr.h"
#include "ovr/panes_fixture_test.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/dostime.h"
#include "pc/dos/files.h"
#include "pc/dos/long_names.h"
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
  // Made as typed, the files under their own host names.
  for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_TRUE(Host(std::string("NEW/DEST/") + f)) << f;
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

// The destination is typed as the host names it: its case kept, a missing
// level made under the name typed, an existing one found in any case.
TEST_F(Marked, TheDestinationIsTypedAsTheHostNamesIt) {
  pc_.WriteHostFile('C', "My Long Name.txt", "long");
  List("C:\\*.*");
  uint16_t longItem = 0;
  for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
    if (FilePane()->Entry(i).Name().find('~') != std::string::npos) longItem = i;
  ASSERT_NE(longItem, 0);
  ASSERT_TRUE(FilePane()->SetMarked(longItem, true));
  Mark({"A.TXT"});
  Answer(Join({{kYes}, KeysFor("C:\\My Backup\\2025 Notes"), {kEnter, kYes}}));
  CopyMarked();
  EXPECT_TRUE(Seen(" C:\\My Backup\\2025 Notes * "));
  EXPECT_EQ(pc_.ReadHostFile('C', "My Backup/2025 Notes/My Long Name.txt"), "long");
  EXPECT_EQ(pc_.ReadHostFile('C', "My Backup/2025 Notes/A.TXT"), "file A.TXT");
  // Typed in other letters, it is the directory that is there.
  Mark({"B.TXT"});
  Answer(Join({{kYes}, {0x1519}, KeysFor("c:\\my backup"), {kEnter}}));
  CopyMarked();
  EXPECT_FALSE(Seen("Make new directory"));
  EXPECT_EQ(pc_.ReadHostFile('C', "My Backup/B.TXT"), "file B.TXT");
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(pc_.HostDir('C')))
    top.push_back(e.path().filename().string());
  EXPECT_EQ(std::count(top.begin(), top.end(), "My Backup"), 1) << "one folder, in the case first typed";
  EXPECT_EQ(std::count(top.begin(), top.end(), "my backup"), 0);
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
  EXPECT_TRUE(Host("OUT/A.TXT"));
  EXPECT_FALSE(Host("OUT/B.TXT"));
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
  EXPECT_TRUE(Host("OUT/A.TXT"));
  EXPECT_TRUE(Host("OUT/C.TXT"));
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
  EXPECT_EQ(pc_.ReadHostFile('D', "B.TXT"), "file B.TXT");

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

// X.TXT and x.txt differ in case alone: the pane lists X.TXT for the first
// and a made-up 8.3 name for the second, which it has only while X.TXT is
// there. Done to both, each is reached as the file that was marked, under
// whatever 8.3 name the first one's going leaves it.
TEST_F(Marked, TwoFilesThatDifferInCaseAloneAreBothDone) {
  enum class Op { Delete, Move, Copy, DateTime };
  struct Case {
    const char* what;
    Op op;
    std::vector<uint16_t> keys;
    bool sourcesStay;  // in the folder and in the pane
    bool arrive;       // in OUT, under their own host names
  };
  const std::vector<uint16_t> toOut = Join({KeysFor("C:\\OUT"), {kEnter}});
  std::vector<uint16_t> fields(30, kit::key::kBackspace);
  for (char ch : std::string("12-24-2026 10:30:00 R..A")) fields.push_back(testkit::KeyFor(ch));
  fields.push_back(kEnter);
  const Case cases[] = {
      {"delete, each asked", Op::Delete, {kNo, kYes, kYes}, false, false},
      {"delete, auto", Op::Delete, {kYes}, false, false},
      {"move, each asked", Op::Move, Join({{kNo}, toOut}), false, true},
      {"move, auto", Op::Move, Join({{kYes}, toOut}), false, true},
      {"copy", Op::Copy, Join({{kYes}, toOut}), true, true},
      {"date, time and attributes, each asked", Op::DateTime, Join({fields, {kNo, kYes, kYes}}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_.MakeHostDir('C', "OUT");
    pc_.WriteHostFile('C', "X.TXT", "upper");
    pc_.WriteHostFile('C', "x.txt", "lower");
    List("C:\\*.*");
    uint16_t alias = 0;
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
      if (FilePane()->Entry(i).Name().find('~') != std::string::npos) alias = i;
    ASSERT_NE(alias, 0);
    ASSERT_TRUE(FilePane()->SetMarked(alias, true));
    Mark({"X.TXT"});
    FilePane()->SetCurrent(FileItem("X.TXT"));
    Answer(c.keys);
    switch (c.op) {
      case Op::Delete: DeleteMarked(); break;
      case Op::Move: MoveMarked(); break;
      case Op::Copy: CopyMarked(); break;
      case Op::DateTime: ChangeDateTimeAttr(0); break;
    }
    EXPECT_FALSE(Seen("NO LONGER THERE"));
    EXPECT_FALSE(Seen("NOT FOUND"));
    EXPECT_EQ(FilePane()->MarkedCount(), 0);
    EXPECT_EQ(Host("X.TXT"), c.sourcesStay);
    EXPECT_EQ(Host("x.txt"), c.sourcesStay);
    EXPECT_EQ(FileItem("X.TXT") != 0, c.sourcesStay);
    EXPECT_EQ(FilePane()->Entry(alias).Name().find('~') != std::string::npos, c.sourcesStay);
    if (c.arrive) {
      EXPECT_EQ(pc_.ReadHostFile('C', "OUT/X.TXT"), "upper");
      EXPECT_EQ(pc_.ReadHostFile('C', "OUT/x.txt"), "lower");
    } else {
      EXPECT_FALSE(Host("OUT/X.TXT"));
      EXPECT_FALSE(Host("OUT/x.txt"));
    }
    if (c.op == Op::DateTime) {
      for (const char* f : {"C:\\X.TXT", "C:\\x.txt"}) {
        uint8_t attr = 0;
        ASSERT_EQ(pc::LongGetFileAttr(f, attr), 0) << f;
        EXPECT_EQ(attr & 0x27, 0x21) << f;
      }
    }
    std::filesystem::remove_all(pc_.HostPath('C', "OUT"));
    for (const char* f : {"X.TXT", "x.txt"}) std::filesystem::remove(pc_.HostPath('C', f));
    Config().CopyTarget.Set("");
  }
}

// Another program deletes the second of the pair, or puts a new file in its
// place, while the first is asked about: the one gone is said to be gone
// and leaves the pane, the new one is not the file marked and is left as
// it is.
TEST_F(Marked, TheSecondOfTwoCaseTwinsGoneOrReplacedMeanwhileIsToldSo) {
  struct Case {
    const char* what;
    bool replaced;
    const char* told;
  };
  const Case cases[] = {
      {"gone", false, "THE FILE IS NO LONGER THERE"},
      {"replaced", true, "CHANGED SINCE IT WAS LISTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_.WriteHostFile('C', "X.TXT", "upper");
    pc_.WriteHostFile('C', "x.txt", "lower");
    List("C:\\*.*");
    uint16_t alias = 0;
    for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
      if (FilePane()->Entry(i).Name().find('~') != std::string::npos) alias = i;
    ASSERT_NE(alias, 0);
    const std::string aliasName = FilePane()->Entry(alias).Name();
    ASSERT_TRUE(FilePane()->SetMarked(alias, true));
    Mark({"X.TXT"});
    // Ask each: at the first question, the other program.
    const std::vector<uint16_t> keys = {kNo, kYes, kYes, kEnter};
    size_t next = 0;
    std::string said;
    pc::headless::SetWaitHook([&] {
      for (int row = kit::ScreenHeight() - 2; row <= kit::ScreenHeight(); ++row) said += pc_.Row(row) + "|";
      if (next >= keys.size()) return false;
      if (next == 1) {
        std::filesystem::remove(pc_.HostPath('C', "x.txt"));
        if (c.replaced) pc_.WriteHostFile('C', "x.txt", "another program's");
      }
      pc_.Key(keys[next++]);
      return true;
    });
    const int bells = pc::headless::BellCount();
    DeleteMarked();
    pc::headless::SetWaitHook({});
    EXPECT_EQ(pc::headless::BellCount(), bells + 1);
    EXPECT_NE(said.find(c.told), std::string::npos) << said;
    EXPECT_FALSE(Host("X.TXT"));
    EXPECT_EQ(FileItem("X.TXT"), 0);
    if (c.replaced) {
      EXPECT_EQ(pc_.ReadHostFile('C', "x.txt"), "another program's");
      EXPECT_NE(FileItem(aliasName), 0) << "kept in the pane";
    } else {
      EXPECT_FALSE(Host("x.txt"));
      EXPECT_EQ(FileItem(aliasName), 0);
    }
    EXPECT_EQ(FilePane()->MarkedCount(), 0);
    std::filesystem::remove(pc_.HostPath('C', "x.txt"));
  }
}

// A destination through ".." is the directory it comes to: one that is
// there is taken without a question, and a new one is named as it will be.
TEST_F(Marked, ADestinationThroughDotDotIsTheDirectoryItComesTo) {
  pc_.MakeHostDir('D', "SUB");
  Mark({"A.TXT", "B.TXT"});
  Answer(Join({{kYes}, KeysFor("D:\\SUB\\.."), {kEnter}}));
  MoveMarked();
  EXPECT_FALSE(Seen("Make new directory")) << "D:\\SUB\\.. is D:\\";
  EXPECT_EQ(pc_.ReadHostFile('D', "A.TXT"), "file A.TXT");
  EXPECT_EQ(pc_.ReadHostFile('D', "B.TXT"), "file B.TXT");
  EXPECT_EQ(FileItem("A.TXT"), 0);

  FilePane()->SetCurrent(FileItem("C.TXT"));
  Config().CopyTarget.Set("");
  Answer(Join({KeysFor("D:\\SUB\\..\\..\\NEW\\"), {kEnter, kYes}}));
  CopyCurrentFile(0);
  EXPECT_TRUE(Seen(" D:\\NEW * ")) << (answers_.Screens().empty() ? "" : answers_.Screens().back());
  EXPECT_EQ(pc_.ReadHostFile('D', "NEW/C.TXT"), "file C.TXT");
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
  EXPECT_EQ(pc_.ReadHostFile('C', "COPY/X.COM"), "x");
  EXPECT_EQ(pc_.ReadHostFile('C', "COPY/Y.COM"), "y");
  EXPECT_EQ(FilePane()->MarkedCount(), 0);
}

}  // namespace
}  // namespace kvn::ovr
