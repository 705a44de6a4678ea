#include "kit/editor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/host_names.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/errors.h"
#include "pc/dos/find.h"
#include "pc/dos/long_names.h"
#include "pc/machine/host_calls.h"
#include "pc/machine/memory.h"
#include "tests/kit/every_call.h"
#include "tests/kit/test_pc.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using namespace key;

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCommandTables(); }
  void TearDown() override { ResetCommandTables(); }
  // Opens C:\F.TXT holding `contents`, runs the editor on the keys given
  // and returns the file as it is afterwards.
  std::string EditWith(const std::string& contents, std::initializer_list<uint16_t> keys) {
    pc_.WriteHostFile('C', "f.txt", contents);
    TextEditor editor;
    EXPECT_EQ(editor.Open("C:\\F.TXT"), 0);
    pc_.Keys(keys);
    EXPECT_TRUE(editor.Run(PageColors{}));
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
    return pc_.ReadHostFile('C', "f.txt");
  }
  testkit::TestPc pc_;
};

// Each edge case comes back byte for byte when saved unchanged, and the old
// file stays as F.BAK.
TEST_F(EditorTest, SavesEveryKindOfFileBackExactlyAsItWas) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"no final newline", "one\ntwo"},
      {"LF", "one\ntwo\n"},
      {"CR LF", "one\r\ntwo\r\n"},
      {"CR LF with a lone CR and CR CR LF", "a\rb\r\nc\r\r\n"},
      {"mixed line ends", "a\r\nb\nc\r\n"},
      {"tabs", "\ta\tb\n\t\t\n"},
      {"every byte value", AllBytes() + AllBytes()},
  };
  for (const auto& [what, contents] : cases) {
    SCOPED_TRACE(what);
    pc_.WriteHostFile('C', "f.txt", contents);
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    EXPECT_EQ(editor.Save(), 0) << editor.LastMessage();
    EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), contents);
    EXPECT_EQ(pc_.ReadHostFile('C', "f.bak"), contents);
  }
}

// The changed mark follows the text: an undo back to the saved text clears
// it, a redo sets it again, and after a save an undo sets it.
TEST_F(EditorTest, TheChangedMarkFollowsUndoAndSave) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool changed;
  };
  const Case cases[] = {
      // Leaving asks only about a changed text; the N is left unread otherwise.
      {"typed, undone", {'x', Ctrl('U')}, false},
      {"typed, undone, redone", {'x', Ctrl('U'), Ctrl('U')}, true},
      {"typed, saved, undone", {'x', kF2, Ctrl('U')}, true},
      {"typed, saved", {'x', kF2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc_.WriteHostFile('C', "f.txt", "abc\n");
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    std::vector<uint16_t> keys = c.keys;
    for (uint16_t k : {uint16_t(Ctrl('K')), uint16_t(Ctrl('Q')), uint16_t('N')}) keys.push_back(k);
    for (uint16_t k : keys) pc_.Keys({k});
    editor.Run(PageColors{});
    EXPECT_EQ(editor.Changed(), c.changed);
  }
}

// A private file stays private when saved: the new file takes the old one's
// host permissions, and the backup keeps its own.
TEST_F(EditorTest, ASavedPrivateFileStaysPrivate) {
  auto mode = [&](const char* name) {
    struct stat st;
    EXPECT_EQ(stat(pc_.HostPath('C', name).c_str(), &st), 0);
    return st.st_mode & 0777;
  };
  for (mode_t before : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
    SCOPED_TRACE(before);
    pc_.WriteHostFile('C', "f.txt", "secret\n");
    ASSERT_EQ(chmod(pc_.HostPath('C', "f.txt").c_str(), before), 0);
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    EXPECT_EQ(editor.Save(), 0) << editor.LastMessage();
    EXPECT_EQ(mode("f.txt"), before);
    EXPECT_EQ(mode("f.bak"), before);
  }
}

// The 8.3 name a host name of C:'s root shows.
std::string ShownFor(const std::string& host) {
  std::string path;
  pc::SearchRec rec;
  for (uint16_t e = pc::FindFirst("C:\\*.*", 0x27, rec); e == 0; e = pc::FindNext(rec))
    if (pc::HostNameOf("C:\\" + rec.name, path) == 0 && path.substr(path.rfind('/') + 1) == host) return rec.name;
  return {};
}

std::set<std::string> HostNames(const testkit::TestPc& pc) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(pc.HostDir('C'))) names.insert(e.path().filename().string());
  return names;
}

// Opened by its 8.3 name, a file is saved under its host name, with its
// host permissions, and the old text kept under that name with .bak for
// its last extension, beside files whose 8.3 names are the same.
TEST_F(EditorTest, SavesUnderTheHostNameAndKeepsTheOldTextAsItsBak) {
  struct Case {
    const char* host;
    const char* backup;
    std::set<std::string> others;  // left as they are
  };
  const Case cases[] = {
      {"Notes From Meeting.txt", "Notes From Meeting.bak", {}},
      {"README", "README.bak", {}},
      {"TWO.TXT", "TWO.BAK", {"two.bak"}},
      {"Plan.Final.md", "Plan.Final.bak", {"PLAN.FINAL.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    for (const std::string& n : HostNames(pc_)) fs::remove(pc_.HostPath('C', n));
    pc_.WriteHostFile('C', c.host, "old text\n");
    ASSERT_EQ(chmod(pc_.HostPath('C', c.host).c_str(), 0640), 0);
    for (const std::string& o : c.others) pc_.WriteHostFile('C', o, "another file\n");
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\" + ShownFor(c.host)), 0);
    editor.Buffer().Replace(0, 3, "new");
    ASSERT_EQ(editor.Save(), 0) << editor.LastMessage();
    EXPECT_NE(editor.LastMessage().find(std::string(c.host) + " SAVED"), std::string::npos) << editor.LastMessage();
    std::set<std::string> expected = c.others;
    expected.insert(c.host);
    expected.insert(c.backup);
    EXPECT_EQ(HostNames(pc_), expected);
    EXPECT_EQ(pc_.ReadHostFile('C', c.host), "new text\n");
    EXPECT_EQ(pc_.ReadHostFile('C', c.backup), "old text\n");
    for (const std::string& o : c.others) EXPECT_EQ(pc_.ReadHostFile('C', o), "another file\n");
    struct stat st;
    ASSERT_EQ(stat(pc_.HostPath('C', c.host).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  // A read-only backup of exactly that name is not written over.
  for (const std::string& n : HostNames(pc_)) fs::remove(pc_.HostPath('C', n));
  pc_.WriteHostFile('C', "Notes From Meeting.txt", "old text\n");
  pc_.WriteHostFile('C', "Notes From Meeting.bak", "kept\n");
  ASSERT_EQ(chmod(pc_.HostPath('C', "Notes From Meeting.bak").c_str(), 0444), 0);
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\" + ShownFor("Notes From Meeting.txt")), 0);
  EXPECT_EQ(editor.Save(), pc::kAccessDenied);
  EXPECT_NE(editor.LastMessage().find("Notes From Meeting.bak CANNOT BE REPLACED"), std::string::npos)
      << editor.LastMessage();
  EXPECT_EQ(pc_.ReadHostFile('C', "Notes From Meeting.txt"), "old text\n");
}

// Without the long-name services the backup is NAME.BAK as DOS makes it.
TEST_F(EditorTest, WithoutLongNamesTheBackupIsTheEightDotThreeBak) {
  pc_.WriteHostFile('C', "Notes From Meeting.txt", "old text\n");
  const std::string dos = ShownFor("Notes From Meeting.txt");
  SetLongNamesForTesting(false);
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\" + dos), 0);
  editor.Buffer().Replace(0, 3, "new");
  EXPECT_EQ(editor.Save(), 0) << editor.LastMessage();
  SetLongNamesForTesting(std::nullopt);
  std::string bak = ForceExtension(dos, "bak");
  for (char& ch : bak) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(HostNames(pc_), (std::set<std::string>{"Notes From Meeting.txt", bak}));
  EXPECT_EQ(pc_.ReadHostFile('C', "Notes From Meeting.txt"), "new text\n");
}

// ^K W and ^K R take the names as typed: Part.TXT is a file of its own
// beside part.txt, made without a question; part.txt is the one asked
// about; a long name is read as it is written.
TEST_F(EditorTest, BlockNamesGoToTheHostAsTyped) {
  pc_.WriteHostFile('C', "f.txt", "ab\ncd\n");
  pc_.WriteHostFile('C', "part.txt", "the old part\n");
  pc_.WriteHostFile('C', "My Long Name.txt", "long\n");
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
  const std::vector<uint16_t> mark = {Ctrl('K'), Ctrl('B'), kDown, Ctrl('K'), Ctrl('K')};
  for (uint16_t k : mark) pc_.Key(k);
  pc_.Keys({Ctrl('K'), Ctrl('W')});
  pc_.Type("Part.TXT");
  pc_.Key(kEnter);
  pc_.Keys({Ctrl('K'), Ctrl('W')});
  pc_.Type("part.txt");
  pc_.Keys({kEnter, testkit::KeyFor('y')});
  pc_.Keys({Ctrl('Q'), Ctrl('C'), Ctrl('K'), Ctrl('R')});
  pc_.Type("My Long Name.txt");
  pc_.Keys({kEnter, Ctrl('K'), Ctrl('Q'), testkit::KeyFor('n')});
  ASSERT_TRUE(editor.Run(PageColors{}));
  EXPECT_EQ(pc_.ReadHostFile('C', "Part.TXT"), "ab\n");
  EXPECT_EQ(pc_.ReadHostFile('C', "part.txt"), "ab\n");
  EXPECT_EQ(editor.Text(), "ab\ncd\nlong\n");
  EXPECT_EQ(HostNames(pc_), (std::set<std::string>{"f.txt", "part.txt", "Part.TXT", "My Long Name.txt"}));
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// What the WordStar keys and the cursor keys do, and that Enter keeps the
// file's own line ends.
TEST_F(EditorTest, EditsWithTheCursorAndWordStarKeys) {
  struct Case {
    const char* what;
    std::string before;
    std::vector<uint16_t> keys;
    std::string after;
  };
  const uint16_t kX = 0x2D78;  // x
  const Case cases[] = {
      {"typing at the start", "abc\n", {kX}, "xabc\n"},
      {"^D ^D right, then typing", "abc\n", {Ctrl('D'), Ctrl('D'), kX}, "abxc\n"},
      {"End and Enter in a CR LF file", "ab\r\ncd\r\n", {kEnd, kEnter, kX}, "ab\r\nx\r\ncd\r\n"},
      {"End and Enter in an LF file", "ab\ncd\n", {kEnd, kEnter, kX}, "ab\nx\ncd\n"},
      {"^X down keeps the column", "abc\nd\nefg\n", {kRight, kRight, Ctrl('X'), Ctrl('X'), kX}, "abc\nd\nefxg\n"},
      {"^Y deletes the line", "one\ntwo\n", {Ctrl('Y')}, "two\n"},
      {"^T deletes a word", "one two\n", {Ctrl('T')}, "two\n"},
      {"^Q Y deletes to the end of the line", "one two\n", {kRight, Ctrl('Q'), Ctrl('Y')}, "o\n"},
      {"Del and Backspace", "abc\n", {kDel, kRight, kBackspace}, "c\n"},
      {"Ins: overwrite", "abc\n", {kIns, kX, kX}, "xxc\n"},
      {"overwrite at the line end adds", "a\n", {kIns, kRight, kX}, "ax\n"},
      {"^QC to the end, ^QR to the start", "ab\ncd", {Ctrl('Q'), Ctrl('C'), kX, Ctrl('Q'), Ctrl('R'), kX}, "xab\ncdx"},
      {"Tab", "a\n", {kTab}, "\ta\n"},
      {"^U takes back the word typed", "a\n", {kX, kX, kX, Ctrl('U')}, "a\n"},
      {"^U twice puts it back", "a\n", {Ctrl('Y'), Ctrl('U'), Ctrl('U')}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_.WriteHostFile('C', "f.txt", c.before);
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    for (uint16_t k : c.keys) pc_.Key(k);
    pc_.Keys({Ctrl('K'), Ctrl('D')});  // save and leave
    ASSERT_TRUE(editor.Run(PageColors{}));
    EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), c.after);
  }
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// Blocks: marked with ^KB and ^KK, copied, moved and deleted; one undo
// takes a move back whole; a block goes to a file and comes in from one.
TEST_F(EditorTest, CopiesMovesDeletesWritesAndReadsBlocks) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string after;
  };
  // "ab\ncd\n": the block is "ab\n" (^KB at 0, ^KK after the first line).
  const std::vector<uint16_t> mark = {Ctrl('K'), Ctrl('B'), kDown, Ctrl('K'), Ctrl('K')};
  auto with = [&](std::vector<uint16_t> more) {
    std::vector<uint16_t> k = mark;
    k.insert(k.end(), more.begin(), more.end());
    return k;
  };
  const Case cases[] = {
      {"copy at the end", with({Ctrl('Q'), Ctrl('C'), Ctrl('K'), Ctrl('C')}), "ab\ncd\nab\n"},
      {"move to the end", with({Ctrl('Q'), Ctrl('C'), Ctrl('K'), Ctrl('V')}), "cd\nab\n"},
      {"move, then undo", with({Ctrl('Q'), Ctrl('C'), Ctrl('K'), Ctrl('V'), Ctrl('U')}), "ab\ncd\n"},
      {"delete", with({Ctrl('K'), Ctrl('Y')}), "cd\n"},
      {"no block: nothing", {Ctrl('K'), Ctrl('Y')}, "ab\ncd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_.WriteHostFile('C', "f.txt", "ab\ncd\n");
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    for (uint16_t k : c.keys) pc_.Key(k);
    pc_.Keys({Ctrl('K'), Ctrl('D')});
    ASSERT_TRUE(editor.Run(PageColors{}));
    EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), c.after);
  }

  // ^KW writes the block with the file's line ends; ^KR reads it in.
  pc_.WriteHostFile('C', "f.txt", "ab\r\ncd\r\n");
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
  for (uint16_t k : mark) pc_.Key(k);
  pc_.Keys({Ctrl('K'), Ctrl('W')});
  pc_.Type("C:\\PART.TXT");
  pc_.Key(kEnter);
  pc_.Keys({Ctrl('Q'), Ctrl('C'), Ctrl('K'), Ctrl('R')});
  pc_.Type("C:\\PART.TXT");
  pc_.Keys({kEnter, Ctrl('K'), Ctrl('D')});
  ASSERT_TRUE(editor.Run(PageColors{}));
  // The name as typed: the host's PART.TXT.
  EXPECT_EQ(pc_.ReadHostFile('C', "PART.TXT"), "ab\r\n");
  EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), "ab\r\ncd\r\nab\r\n");
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// ^QF finds (either case with U), ^L finds again, ^QA replaces with a
// question per match or, with G and N, all at once.
TEST_F(EditorTest, FindsAndReplaces) {
  // Find "b" with U, then type at the cursor (just after the match).
  pc_.WriteHostFile('C', "f.txt", "aBc abc\n");
  {
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    pc_.Keys({Ctrl('Q'), Ctrl('F')});
    pc_.Type("b");
    pc_.Key(kEnter);
    pc_.Type("u");
    pc_.Keys({kEnter, 0x2D78, Ctrl('L'), 0x2D78, Ctrl('K'), Ctrl('D')});
    ASSERT_TRUE(editor.Run(PageColors{}));
    EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), "aBxc abxc\n");
  }
  struct Case {
    const char* options;
    std::vector<uint16_t> answers;
    std::string after;
  };
  const Case cases[] = {
      {"g", {Letter('y'), Letter('n'), Letter('y')}, "X-a-X\n"},
      {"gn", {}, "X-X-X\n"},
      {"", {Letter('y')}, "X-a-a\n"},
      {"g", {Letter('a')}, "X-X-X\n"},
      {"g", {kEsc}, "a-a-a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    pc_.WriteHostFile('C', "f.txt", "a-a-a\n");
    TextEditor editor;
    ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
    pc_.Keys({Ctrl('Q'), Ctrl('A'), Ctrl('Y')});
    pc_.Type("a");
    pc_.Keys({kEnter, Ctrl('Y')});
    pc_.Type("X");
    pc_.Keys({kEnter, Ctrl('Y')});
    pc_.Type(c.options);
    pc_.Key(kEnter);
    for (uint16_t k : c.answers) pc_.Key(k);
    pc_.Keys({kF2, kEsc});
    ASSERT_TRUE(editor.Run(PageColors{}));
    EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), c.after);
  }
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

// Leaving with changes asks: N leaves them unsaved, Esc goes on editing,
// Y saves. The status line shows line, column, mode and the changed mark.
TEST_F(EditorTest, AsksBeforeLeavingWithChangesAndShowsTheStatus) {
  EXPECT_EQ(EditWith("abc\n", {0x2D78, kEsc, Letter('n')}), "abc\n");
  EXPECT_FALSE(fs::exists(pc_.HostPath('C', "f.bak")));
  EXPECT_EQ(EditWith("abc\n", {0x2D78, kEsc, kEsc, kEsc, Letter('Y')}), "xabc\n");
  EXPECT_EQ(pc_.ReadHostFile('C', "f.bak"), "abc\n");

  pc_.WriteHostFile('C', "f.txt", "ab\r\n\tcd\r\n");
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
  editor.HandleCommand(cmd::kDown);
  editor.HandleCommand(cmd::kRight);
  editor.HandleCommand(cmd::kChar, 0x2D78);
  editor.Draw();
  EXPECT_EQ(pc_.Row(1).substr(0, 45), " C:\\F.TXT  Line 2  Col 10  Insert  CR LF  *  ");
  EXPECT_EQ(pc_.Text(3, 1, 12), "        xcd ");
  EXPECT_EQ(pc_.Attr(1, 1), PageColors{}.status);
  EXPECT_EQ(pc_.Attr(3, 9), PageColors{}.text);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorCol(), 10);
  editor.HandleCommand(cmd::kInsToggle);
  editor.HandleCommand(cmd::kBlockBegin);
  editor.HandleCommand(cmd::kEnd);
  editor.HandleCommand(cmd::kBlockEnd);
  editor.Draw();
  EXPECT_NE(pc_.Row(1).find("Overwrite"), std::string::npos);
  EXPECT_EQ(pc_.Attrs(3, 9, 4), "1E 71 71 1E");
}

// A file that does not fit in the heap is refused before anything is taken
// from it; a read-only file can be edited but is not saved over.
TEST_F(EditorTest, RefusesAFileTooLargeAndSavingAReadOnlyFile) {
  const uint32_t before = pc::MemAvail();
  pc_.WriteHostFile('C', "big.txt", std::string(TextBuffer::LargestFile() + 1, 'x'));
  TextEditor big;
  EXPECT_EQ(big.Open("C:\\BIG.TXT"), pc::kNotEnoughMemory);
  EXPECT_EQ(pc::MemAvail(), before);
  pc_.WriteHostFile('C', "fits.txt", std::string(TextBuffer::LargestFile(), 'x'));
  {
    TextEditor fits;
    EXPECT_EQ(fits.Open("C:\\FITS.TXT"), 0);
  }
  EXPECT_EQ(pc::MemAvail(), before);

  pc_.WriteHostFile('C', "ro.txt", "keep\n");
  ::chmod(pc_.HostPath('C', "ro.txt").c_str(), 0444);
  TextEditor ro;
  ASSERT_EQ(ro.Open("C:\\RO.TXT"), 0);
  EXPECT_TRUE(ro.ReadOnly());
  ro.HandleCommand(cmd::kChar, 0x2D78);
  EXPECT_EQ(ro.Save(), pc::kAccessDenied);
  EXPECT_NE(ro.LastMessage().find("READ-ONLY: NOT SAVED"), std::string::npos);
  EXPECT_EQ(pc_.ReadHostFile('C', "ro.txt"), "keep\n");
  EXPECT_FALSE(fs::exists(pc_.HostPath('C', "ro.bak")));
}

// A save that cannot write the whole new file (here the process may write
// no file larger than 4 KB) leaves the old file as it was, and no new or
// half file behind.
TEST_F(EditorTest, AnInterruptedSaveLeavesTheOldFile) {
  const std::string old(3000, 'o');
  pc_.WriteHostFile('C', "f.txt", old);
  TextEditor editor;
  ASSERT_EQ(editor.Open("C:\\F.TXT"), 0);
  editor.Buffer().Replace(0, 0, std::string(8000, 'n'));
  struct rlimit kept {};
  ::getrlimit(RLIMIT_FSIZE, &kept);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = kept;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  uint16_t err = editor.Save();
  ::setrlimit(RLIMIT_FSIZE, &kept);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(err, 0);
  EXPECT_NE(editor.LastMessage().find("NOT SAVED"), std::string::npos) << editor.LastMessage();
  EXPECT_EQ(pc_.ReadHostFile('C', "f.txt"), old);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(pc_.HostDir('C'))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"f.txt"});
  // With the limit gone the same text is saved whole; a file removed
  // meanwhile is written again.
  EXPECT_EQ(editor.Save(), 0);
  EXPECT_EQ(pc_.ReadHostFile('C', "f.txt").size(), 11000u);
  fs::remove(pc_.HostPath('C', "f.txt"));
  EXPECT_EQ(editor.Save(), 0) << editor.LastMessage();
  EXPECT_EQ(pc_.ReadHostFile('C', "f.txt").size(), 11000u);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

using pc::hostcall::Kind;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

bool IsTemp(const std::string& name) { return name.size() == 12 && name.starts_with("~kv") && name.ends_with(".$$$"); }

// TWO.TXT as the host spells it, an older backup beside it, the text changed.
struct SaveFixture {
  testkit::TestPc pc;
  TextEditor editor;
  uint16_t result = 0xFFFF;
  SaveFixture() {
    ResetCommandTables();
    pc.WriteHostFile('C', "TWO.TXT", "old text\n");
    pc.WriteHostFile('C', "TWO.BAK", "older text\n");
    EXPECT_EQ(editor.Open("C:\\TWO.TXT"), 0);
    editor.Buffer().Replace(0, 3, "new");
  }
  ~SaveFixture() { ResetCommandTables(); }
};

// Failed or ended at each of its host calls, a save leaves a whole file
// under the name the user edited, the old text or the new, under the name
// as the host spells it; the old text stays as TWO.BAK or under a
// temporary name; the message says what happened in the words of the cause.
TEST(EditorSave, AtEveryHostCallTheEditedNameHoldsAWholeFile) {
  testkit::RunAtEveryCall<SaveFixture>({
      .name = "the editor's save",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::SetXattr, Kind::Chmod, Kind::Rename, Kind::Link,
                Kind::Unlink},
      .errors = {EIO, ENOSPC},
      .op = [](SaveFixture& f) { f.result = f.editor.Save(); },
      .check =
          [](SaveFixture& f, const testkit::Trial& t) {
            const std::string now = f.pc.ReadHostFile('C', "TWO.TXT");
            EXPECT_TRUE(now == "old text\n" || now == "new text\n") << now;
            const std::string bak = f.pc.ReadHostFile('C', "TWO.BAK");
            EXPECT_TRUE(bak == "older text\n" || bak == "old text\n") << bak;
            bool oldKept = bak == "old text\n" || now == "old text\n";
            for (const std::string& n : Names(f.pc.HostDir('C'))) {
              EXPECT_TRUE(n == "TWO.TXT" || n == "TWO.BAK" || IsTemp(n)) << n;
              if (IsTemp(n) && f.pc.ReadHostFile('C', n) == "old text\n") oldKept = true;
            }
            EXPECT_TRUE(oldKept || (t.armed && !t.killed && t.kind == Kind::Rename)) << "the old text is gone";
            if (t.killed) return;
            const std::string& said = f.editor.LastMessage();
            if (f.result == 0) {
              EXPECT_EQ(now, "new text\n");
              EXPECT_NE(said.find("TWO.TXT SAVED"), std::string::npos) << said;
              if (bak != "old text\n") {
                const char* words = t.error == EIO ? "WRITE FAULT" : "DISK FULL";
                EXPECT_NE(said.find(std::string("TWO.BAK NOT KEPT: ") + words), std::string::npos) << said;
              }
            } else {
              EXPECT_EQ(now, "old text\n");
              const char* words = t.error == EIO ? "WRITE FAULT" : "DISK FULL";
              EXPECT_NE(said.find(std::string("TWO.TXT NOT SAVED: ") + words), std::string::npos) << said;
            }
          },
  });
}

// The same text saved twice, with a backup each time; the leftovers of an
// older editor's saves (KVNEDIT0.$$$ to KVNEDIT9.$$$) are in the way of
// nothing.
TEST(EditorSave, ItsNewFileGetsANameNoOtherFileHas) {
  SaveFixture f;
  for (int i = 0; i < 10; ++i) f.pc.WriteHostFile('C', "kvnedit" + std::to_string(i) + ".$$$", "left");
  ASSERT_EQ(f.editor.Save(), 0) << f.editor.LastMessage();
  EXPECT_EQ(f.pc.ReadHostFile('C', "TWO.TXT"), "new text\n");
  EXPECT_EQ(f.pc.ReadHostFile('C', "TWO.BAK"), "old text\n");
  f.editor.Buffer().Replace(0, 3, "third");
  ASSERT_EQ(f.editor.Save(), 0) << f.editor.LastMessage();
  EXPECT_EQ(f.pc.ReadHostFile('C', "TWO.TXT"), "third text\n");
  EXPECT_EQ(f.pc.ReadHostFile('C', "TWO.BAK"), "new text\n");
  EXPECT_EQ(Names(f.pc.HostDir('C')).size(), 12u);
}

struct BlockFixture {
  testkit::TestPc pc;
  TextEditor editor;
  BlockFixture() {
    ResetCommandTables();
    pc.WriteHostFile('C', "f.txt", "ab\ncd\n");
    pc.WriteHostFile('C', "Part.Txt", "the old part\n");
    EXPECT_EQ(editor.Open("C:\\F.TXT"), 0);
  }
  ~BlockFixture() { ResetCommandTables(); }
};

// ^K W over an existing file: the old file stays whole until the block is
// complete on the disk, at every host call of the write.
TEST(EditorBlockWrite, AtEveryHostCallTheFileIsTheOldOneOrTheBlockWhole) {
  testkit::RunAtEveryCall<BlockFixture>({
      .name = "the block write",
      .kinds = {Kind::Create, Kind::Write, Kind::Sync, Kind::Rename, Kind::Unlink},
      .errors = {EIO, ENOSPC},
      .op =
          [](BlockFixture& f) {
            f.pc.Keys({Ctrl('K'), Ctrl('B'), kDown, Ctrl('K'), Ctrl('K'), Ctrl('K'), Ctrl('W')});
            f.pc.Type("C:\\Part.Txt");
            f.pc.Keys({kEnter, testkit::KeyFor('y'), Ctrl('K'), Ctrl('Q')});
            EXPECT_TRUE(f.editor.Run(PageColors{}));
          },
      .check =
          [](BlockFixture& f, const testkit::Trial& t) {
            const std::string now = f.pc.ReadHostFile('C', "Part.Txt");
            EXPECT_TRUE(now == "the old part\n" || now == "ab\n") << now;
            for (const std::string& n : Names(f.pc.HostDir('C')))
              EXPECT_TRUE(n == "f.txt" || n == "Part.Txt" || IsTemp(n)) << n;
            if (!t.armed) {
              EXPECT_EQ(now, "ab\n");
            }
          },
  });
}

}  // namespace
}  // namespace kit
