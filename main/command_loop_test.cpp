#include "main/command_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/prompt_line.h"
#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "main/backdrop.h"
#include "main/command_handlers.h"
#include "main/main_screen_testing.h"
#include "main/pane_mouse.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/console/headless.h"
#include "pc/mouse/mouse.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace c = command;
using kit::key::kEsc;
using testing::FileItem;
// Key codes as the PC's BIOS gives them: the scan code in the high byte, the character in the low
// one, here the lower-case letter (0x79 is y, 0x6E is n).
constexpr uint16_t kKeyY = 0x1579, kKeyN = 0x316E;

// A root with two directories and three files, the main screen up with
// the tree active, and the few keys of the key sets these tests press.
class Loop : public kvn::testing::MainScreenTest {
 protected:
  // The directories and files are made before ShowMainScreen, so the panes find them when they
  // first list the drive. Each file holds five bytes, which the test of the marked total counts
  // on.
  Loop() : MainScreenTest({.drives = {{.letter = 'C'}, {.letter = 'D'}}, .terminalRows = 25}) {
    pc_.MakeHostDir('C', "dos");
    pc_.MakeHostDir('C', "games/chess");
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) pc_.WriteHostFile('C', f, "12345");
    // The key bindings go into the pick list's table, where the loop's own keys are looked up.
    // Tests that dispatch a command directly don't need them.
    kit::CommandTable& list = kit::Commands(kit::TableKind::PickList);
    list.Bind(kit::key::kTab, c::kSwitchPane);
    list.Bind(kit::key::kIns, c::kMark);
    ShowMainScreen();
  }

  // Each time the program waits: what is seen, then the next step's input.
  struct Seen {
    // The pane that has the focus when the program starts to wait, before the step of that wait
    // runs.
    ActivePane pane;
    // Whether the quit question is up, told from its text on the screen.
    bool question;
  };
  // Installs the steps and the hook that plays them, so it has to come before CommandLoop. The
  // screen is noted before the step runs, so record i shows what step i answers. A wait with no
  // step left is noted too and gets false, so a loop that waits once too often leaves one record
  // more than there were steps.
  void Script(std::vector<std::function<void()>> steps) {
    steps_ = std::deque<std::function<void()>>(steps.begin(), steps.end());
    pc::headless::SetWaitHook([this] {
      // On the 25-line screen this looks at row 17, where the box of the quit question has its
      // text.
      seen_.push_back({CurrentPane(), pc_.Row(kit::ScreenHeight() - 8).find("QUIT") != std::string::npos});
      if (steps_.empty()) return false;
      // Copied out before the pop, which destroys the element in the queue.
      auto step = steps_.front();
      steps_.pop_front();
      step();
      return true;
    });
  }
  // Makes a step that presses the key when it is run, not when the script is written; a key
  // pressed early would be there before the wait meant for it.
  std::function<void()> Key(uint16_t code) {
    return [this, code] { pc_.Key(code); };
  }

  // Steps not yet played, the next one in front.
  std::deque<std::function<void()>> steps_;
  // One record for each wait. Script does not empty it, so a test that runs the loop several times
  // clears it itself.
  std::vector<Seen> seen_;
};

// Eight keys have to give exactly eight waits. The question comes up three times and is answered
// by N, by Esc and by Y, and only Y ends the loop. The size is asserted first, so that the
// comparison below never reads past the end of the records.
TEST_F(Loop, EscInTheFilePaneGoesBackAndEscInTheTreeAsksBeforeLeaving) {
  Script({Key(kit::key::kTab), Key(kEsc), Key(kEsc), Key(kKeyN), Key(kEsc), Key(kEsc), Key(kEsc), Key(kKeyY)});
  EXPECT_EQ(CommandLoop(), 0);
  // clang-format off
  const std::vector<std::pair<ActivePane, bool>> want = {
    {ActivePane::Tree, false},  // first screen: Tab
    {ActivePane::File, false},  // the file pane: Esc goes back, no question
    {ActivePane::Tree, false},  // Esc in the tree
    {ActivePane::Tree, true},   // the question: No
    {ActivePane::Tree, false},  // the same screen, the tree still active: Esc
    {ActivePane::Tree, true},   // Esc answers too
    {ActivePane::Tree, false},  // Esc
    {ActivePane::Tree, true},   // Y
  };
  // clang-format on
  ASSERT_EQ(seen_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen_[i].pane, want[i].first) << "wait " << i;
    EXPECT_EQ(seen_[i].question, want[i].second) << "wait " << i;
  }
  EXPECT_FALSE(Main().QuitEscaped);  // the last answer was a plain Y
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
  // Left with a cleared screen, blinking back on.
  EXPECT_EQ(pc_.Row(1), std::string(80, ' '));
  EXPECT_TRUE(kit::BlinkOn());
}

// The questions take their colours from the configuration, as the windows
// do: here the frame of the quit question's box.
TEST_F(Loop, TheQuitQuestionDrawsWithTheConfigurationsColours) {
  // Changed after the main screen is up, so the question has to take its colour from the
  // configuration when it is drawn.
  Config().Colors[3].color = 0x2A;
  uint8_t frame = 0;
  Script({Key(kEsc), [&] {
            // Read inside the step, because the box is on the screen only while the question
            // waits. The cell is on row 16, one above the row where Script looks for the text.
            frame = pc_.Attr(kit::ScreenHeight() - 9, 9);
            pc_.Key(kKeyY);
          }});
  EXPECT_EQ(CommandLoop(), 0);
  EXPECT_EQ(frame, 0x2A);
}

// One key and one record: Esc in the tree ends the loop with no second wait, which a question
// would have needed.
TEST_F(Loop, SkipExitPromptLeavesAtOnce) {
  Config().SkipExitPrompt = 1;
  Script({Key(kEsc)});
  EXPECT_EQ(CommandLoop(), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(pc::headless::StarvedWaits(), 0);
}

TEST_F(Loop, WithoutItsPanesTheLoopEndsAtOnceWithoutAQuestion) {
  DisposeTreePane();
  DisposeFilePane();
  // Even an empty script notes a wait, so an empty record afterwards shows that the loop ended
  // without waiting at all.
  Script({});
  EXPECT_EQ(CommandLoop(), 0);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(Loop, MarkTogglesFilesOnlyAndStepsDownExceptOnTheLast) {
  FilePaneList& file = *FilePane();
  // Entries count from 1, so the item count is also the index of the last entry, and 0 stands for
  // no entry.
  const uint16_t dos = FileItem("DOS"), a = FileItem("A.TXT"), last = file.ItemCount();
  ASSERT_NE(dos, 0);
  ASSERT_EQ(file.Entry(last).Name(), "C.TXT");

  file.SetCurrent(dos);
  DispatchFileCommand(c::kMark);
  // A directory takes no mark, yet the bar steps down as it does for a file.
  EXPECT_FALSE(file.Marked(dos));
  EXPECT_EQ(file.Current(), dos + 1);

  file.SetCurrent(a);
  DispatchFileCommand(c::kMark);
  EXPECT_TRUE(file.Marked(a));
  EXPECT_EQ(file.Current(), a + 1);
  // The info panel follows at once: the marked total, the entry now under the bar.
  EXPECT_EQ(pc_.Text(2, 1, 21), "           5 bytes √ ");
  EXPECT_NE(pc_.Row(25).find("B       .TXT"), std::string::npos) << pc_.Row(25);

  file.SetCurrent(last);
  DispatchFileCommand(c::kMark);
  EXPECT_TRUE(file.Marked(last));
  EXPECT_EQ(file.Current(), last);
  // The bar stayed on the last entry, so the same command meets the same file again and takes its
  // mark away.
  DispatchFileCommand(c::kMark);
  EXPECT_FALSE(file.Marked(last));
  EXPECT_EQ(file.Current(), last);
}

TEST_F(Loop, MarkAllMarksEveryFileButNoDirectoryAndThenUnmarksAll) {
  FilePaneList& file = *FilePane();
  // One mark is enough for the command to clear instead of set. From here the count goes 1, 0, 3,
  // 0: the first call clears B.TXT, the second marks the three files, the third clears them.
  file.SetMarked(FileItem("B.TXT"), true);
  DispatchFileCommand(c::kMarkAll);  // something marked: everything unmarked
  EXPECT_EQ(file.MarkedCount(), 0);
  DispatchFileCommand(c::kMarkAll);
  for (uint16_t i = 1; i <= file.ItemCount(); ++i) {
    kit::DirEntry e = file.Entry(i);
    // Drive entries are left out as directories are, so only plain files may carry a mark.
    EXPECT_EQ(file.Marked(i), !e.IsDirectory() && !e.IsDrive()) << e.Name();
  }
  EXPECT_EQ(file.MarkedCount(), 3);
  DispatchFileCommand(c::kMarkAll);
  EXPECT_EQ(file.MarkedCount(), 0);
}

TEST_F(Loop, SelectOnTheTreeListsThatDirectoryInTheFilePane) {
  TreePaneList& tree = *TreePane();
  struct Case {
    const char* mask;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
    {"*.*",   "C:\\GAMES\\*.*"},
    {"*.txt", "C:\\GAMES\\*.TXT"},   // the pane takes path and mask upper-cased
  };
  // clang-format on
  for (const Case& k : cases) {
    Config().FileMask.Set(k.mask);
    // The case before left the focus in the file pane, since the select command moves it there.
    SetActivePane(ActivePane::Tree);
    // Stays 0 when no entry has the path; the assertion then stops the test before the bar is put
    // on no entry.
    uint16_t games = 0;
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
      if (tree.Tree().EntryPath(i) == "C:\\GAMES") games = i;
    ASSERT_NE(games, 0);
    tree.SetCurrent(games);
    DispatchTreeCommand(c::kSelect);
    // FileSpec keeps the mask as it was configured: for "*.txt" it ends in lower case, while the
    // pane's own text has "*.TXT".
    EXPECT_EQ(Main().FileSpec, std::string("C:\\GAMES\\") + k.mask);
    EXPECT_EQ(FilePane()->PathAndMask(), k.want);
    // The command only marks the listing as due; the pane has not read the directory yet.
    EXPECT_TRUE(FilePane()->ReadDue());
    EXPECT_EQ(CurrentPane(), ActivePane::File);
  }
}

TEST_F(Loop, APathAndMaskOverSeventyNineCharactersGiveTheFilePaneTheFirst79) {
  // DOS keeps directory paths to 64 characters; a long mask takes the rest.
  const std::string mask = std::string(70, '?');
  // The path "C:\GAMES\CHESS\" has 15 characters, so with the 70 of the mask the whole comes to
  // 85, six more than the pane takes.
  Config().FileMask.Set(mask);
  TreePaneList& tree = *TreePane();
  for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
    if (tree.Tree().EntryPath(i) == "C:\\GAMES\\CHESS") tree.SetCurrent(i);
  DispatchTreeCommand(c::kSelect);
  EXPECT_EQ(Main().FileSpec, "C:\\GAMES\\CHESS\\" + mask);
  // The pane gets no more than 79 characters of it, and makes a DOS mask of them.
  EXPECT_LE(FilePane()->PathAndMask().size(), 79u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the path and eight question marks, the full length of a DOS name.
  EXPECT_EQ(FilePane()->PathAndMask().rfind("C:\\GAMES\\CHESS\\????????", 0), 0u) << FilePane()->PathAndMask();
}

TEST_F(Loop, RescanFromTheFilePaneRereadsTheTreeAndKeepsTheFilePane) {
  SetActivePane(ActivePane::File);
  DispatchFileCommand(c::kRescan);
  EXPECT_EQ(CurrentPane(), ActivePane::File);
  // The flag is still set after the command: the read has been asked for but not yet done, while
  // the message on the bottom row is already there.
  EXPECT_TRUE(TreePane()->Tree().TreeOptions() & kTreeReadDue);
  EXPECT_EQ(pc_.Text(25, 1, 20), " Scanning drive C:\\ ");
  EXPECT_EQ(pc_.Attr(25, 1), PairAttr(kBackdropPair));
}

TEST_F(Loop, ZoomTogglesThePaneAndItsIndicator) {
  for (bool filePane : {true, false}) {
    // The two panes have different types, so one is cast to the window base and the conditional
    // converts the other to it.
    kit::Window& pane = filePane ? static_cast<kit::Window&>(*FilePane()) : *TreePane();
    SetActivePane(filePane ? ActivePane::File : ActivePane::Tree);
    // Both panes are told, so that just one of them is active whatever the round before left.
    FilePane()->SetActive(filePane);
    TreePane()->SetActive(!filePane);
    const kit::CellRect before = pane.Frame();
    auto dispatch = [&] { filePane ? DispatchFileCommand(c::kZoom) : DispatchTreeCommand(c::kZoom); };
    dispatch();
    EXPECT_TRUE(pane.Zoomed());
    // The indicator is on the top row, one cell left of the right edge. The frame is asked for
    // again because zooming has moved it; the cell shows 0x12 while zoomed and 0x18 otherwise.
    EXPECT_EQ(pc_.Char(pane.Frame().y1, pane.Frame().x2 - 1), 0x12);
    // Only moves and resizes by mouse are kept: a zoom by key leaves the
    // stored place alone, or the next start would find the pane full size.
    const WindowRect& kept = filePane ? Config().FileWindow : Config().TreeWindow;
    EXPECT_EQ((kit::CellRect{kept.x1, kept.y1, kept.x2, kept.y2}), before) << "file pane " << filePane;
    dispatch();
    EXPECT_FALSE(pane.Zoomed());
    EXPECT_EQ(pane.Frame(), before);
    EXPECT_EQ(pc_.Char(before.y1, before.x2 - 1), 0x18);
  }
}

TEST_F(Loop, AZoomByMouseKeepsThePanesOwnPlaceForTheStore) {
  for (bool filePane : {true, false}) {
    kit::Window& pane = filePane ? static_cast<kit::Window&>(*FilePane()) : *TreePane();
    SetActivePane(filePane ? ActivePane::File : ActivePane::Tree);
    FilePane()->SetActive(filePane);
    TreePane()->SetActive(!filePane);
    const kit::CellRect before = pane.Frame();
    const WindowRect& kept = filePane ? Config().FileWindow : Config().TreeWindow;
    // Clicks the zoom item and passes on the code Process returns, as the loop would. The frame is
    // read at each call, so the second click hits the item where the zoomed frame has it.
    auto clickZoomItem = [&] {
      pc_.Click(pane.Frame().y1, pane.Frame().x2 - 1);
      uint16_t code = filePane ? FilePane()->Process() : TreePane()->Process();
      ASSERT_EQ(code, kit::cmd::kMouseCommand);
      filePane ? DispatchFileCommand(code) : DispatchTreeCommand(code);
    };
    clickZoomItem();
    ASSERT_TRUE(pane.Zoomed()) << "file pane " << filePane;
    // While the pane is zoomed the stored place is still the one from before, not the full-size
    // frame, so a start from this configuration finds the pane's own place.
    EXPECT_EQ((kit::CellRect{kept.x1, kept.y1, kept.x2, kept.y2}), before) << "file pane " << filePane;
    clickZoomItem();
    EXPECT_FALSE(pane.Zoomed());
    EXPECT_EQ((kit::CellRect{kept.x1, kept.y1, kept.x2, kept.y2}), before) << "file pane " << filePane;
  }
}

TEST_F(Loop, SwitchingMovesTheFocusBothWays) {
  // With two panes, forwards and backwards come to the same: either command has to leave the pane
  // it was given in.
  const std::pair<ActivePane, uint16_t> cases[] = {{ActivePane::Tree, c::kSwitchPane},
                                                   {ActivePane::Tree, c::kSwitchPaneBack},
                                                   {ActivePane::File, c::kSwitchPane},
                                                   {ActivePane::File, c::kSwitchPaneBack}};
  for (auto [from, code] : cases) {
    SetActivePane(from);
    from == ActivePane::Tree ? DispatchTreeCommand(code) : DispatchFileCommand(code);
    EXPECT_NE(CurrentPane(), from) << code;
  }
}

// Rename, delete and the drive choice come from the overlay file; these
// stand in for them to show what the loop hands over and what it re-reads.
struct Calls {
  static inline std::vector<std::string> log;
  // What Rename and Delete return: true for done, false for an operation that changed nothing.
  static inline bool answer = true;
  static bool Rename(std::string_view name) {
    log.push_back("rename " + std::string(name));
    return answer;
  }
  static bool Delete(uint8_t pane, std::string_view name) {
    log.push_back("delete " + std::to_string(pane) + " " + std::string(name));
    return answer;
  }
  // The drive comes in and goes out through the same reference: the log gets the current one, the
  // caller gets D.
  static void Drive(char& drive) {
    log.push_back(std::string("drive ") + drive);
    drive = 'D';
  }
};

// In the expected calls the number after "delete" names the pane, 0 for the file pane and 2 for
// the tree. A false answer leaves both listings as they are, so a re-read follows only an
// operation that was done. The drive choice has no answer and always gives D.
TEST_F(Loop, EntryOperationsGetTheEntryUnderTheBarAndTheirPaneIsReadAgain) {
  OverlaidEntries entries{};
  entries.RenameEntry = &Calls::Rename;
  entries.DeleteEntry = &Calls::Delete;
  entries.ChooseDrive = &Calls::Drive;
  UseOverlaidEntries(&entries);
  FilePaneList& file = *FilePane();
  TreePaneList& tree = *TreePane();

  struct Case {
    bool filePane;
    uint16_t code;
    bool answer;
    const char* call;
    bool fileReRead, treeReRead;
  };
  // clang-format off
  const Case cases[] = {
    {true,  c::kRename,    true,  "rename C:\\B.TXT",   true,  false},
    {true,  c::kRename,    false, "rename C:\\B.TXT",   false, false},
    {true,  c::kDelete,    true,  "delete 0 C:\\B.TXT", true,  false},
    {true,  c::kDeleteOne, true,  "delete 0 C:\\B.TXT", true,  false},
    {false, c::kRename,    true,  "rename C:\\DOS",     false, true},
    {false, c::kDelete,    true,  "delete 2 C:\\DOS",   false, true},
    {false, c::kDeleteOne, false, "delete 2 C:\\DOS",   false, false},
    {true,  c::kDrive,     true,  "drive C",            true,  false},   // lists D:'s root
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    Main().CurrentDrive = 'C';
    // Both listings are brought up to date first, so a read that is due after the command was
    // asked for by this case and not by the one before.
    file.Read();
    tree.ReadIfDue();
    file.SetCurrent(FileItem("B.TXT"));
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
      if (tree.Tree().EntryPath(i) == "C:\\DOS") tree.SetCurrent(i);
    Calls::log.clear();
    Calls::answer = k.answer;
    k.filePane ? DispatchFileCommand(k.code) : DispatchTreeCommand(k.code);
    ASSERT_EQ(Calls::log.size(), 1u);
    EXPECT_EQ(Calls::log[0], k.call);
    EXPECT_EQ(file.ReadDue(), k.fileReRead);
    EXPECT_EQ(bool(tree.Tree().TreeOptions() & kTreeReadDue), k.treeReRead);
  }
  EXPECT_EQ(Main().CurrentDrive, 'D');

  // With files marked, the delete key is the multi-file delete's: the
  // single-entry delete is not asked to act on the entry under the bar.
  Calls::log.clear();
  // The listing of D: is only due, not read, so the pane still holds the entries of C: and A.TXT
  // can be marked.
  file.SetMarked(FileItem("A.TXT"), true);
  DispatchFileCommand(c::kDelete);
  EXPECT_TRUE(Calls::log.empty());
  // This command goes to the single-entry delete even while files are marked.
  DispatchFileCommand(c::kDeleteOne);
  EXPECT_EQ(Calls::log.size(), 1u);
}

// The file operations, each standing in for the overlay file's to show which
// one a key reaches with and without marks, and what is read again.
struct FileOps {
  static inline std::vector<std::string> log;
  static uint8_t Log(const std::string& what, uint8_t result) {
    log.push_back(what);
    return result;
  }
  static uint8_t CopyMarked() { return Log("copy marked", kFilesChanged); }
  static uint8_t MoveMarked() { return Log("move marked", kFilesChanged); }
  static uint8_t MoveOne() { return Log("move one", kFilesChanged); }
  static uint8_t DeleteMarked() { return Log("delete marked", kFilesChanged); }
  static uint8_t Directory(bool move) { return Log(move ? "move directory" : "copy directory", kFilesChanged); }
  // Answers 0, which reports no changed files; the tree is then not expected to be read again.
  static uint8_t CopyCurrent(uint8_t pane) { return Log("copy current " + std::to_string(pane), 0); }
  static bool ChangeMarked(uint8_t onlyAsk) { return Log("change marked " + std::to_string(onlyAsk), 1) != 0; }
  static void AskOne(std::string_view name, std::string& change, uint8_t apply) {
    log.push_back("ask " + std::string(name) + " " + std::to_string(apply));
    // An empty text tells the caller that no change was chosen.
    change.clear();
  }
  static bool MakeDir() { return Log("make directory", 1) != 0; }
  static void Select(uint8_t pane) { log.push_back("select " + std::to_string(pane)); }
};

TEST_F(Loop, FileOperationKeysReachTheMarkedOrTheSingleFormAndTheirPanesAreReadAgain) {
  OverlaidEntries entries{};
  entries.CopyMarked = &FileOps::CopyMarked;
  entries.MoveMarked = &FileOps::MoveMarked;
  entries.MoveOneFile = &FileOps::MoveOne;
  entries.DeleteMarked = &FileOps::DeleteMarked;
  entries.CopyMoveDirectory = &FileOps::Directory;
  entries.CopyCurrentFile = &FileOps::CopyCurrent;
  entries.ChangeDateTimeAttr = &FileOps::ChangeMarked;
  entries.AskDateTimeAttr = &FileOps::AskOne;
  entries.MakeDirectory = &FileOps::MakeDir;
  entries.SelectByMask = &FileOps::Select;
  UseOverlaidEntries(&entries);
  FilePaneList& file = *FilePane();
  TreePaneList& tree = *TreePane();
  struct Case {
    bool filePane;
    bool marked;
    uint16_t code;
    const char* call;
    // Whether the tree shows the new directory as soon as the command returns.
    bool treeReRead;  // at once: a directory made meanwhile shows in it
  };
  // clang-format off
  const Case cases[] = {
    {true,  true,  c::kCopy,         "copy marked",       true},
    {true,  false, c::kCopy,         "copy current 0",    false},
    {true,  true,  c::kMove,         "move marked",       true},
    {true,  false, c::kMove,         "move one",          true},
    {true,  true,  c::kDelete,       "delete marked",     true},
    {true,  true,  c::kAttributes,   "change marked 0",   false},
    {true,  false, c::kAttributes,   "ask C:\\B.TXT 1",  false},
    {true,  false, c::kSelectByMask, "select 0",          false},
    {true,  false, c::kMakeDirectory, "make directory",    false},
    {false, false, c::kCopy,         "copy directory",    true},
    {false, false, c::kMove,         "move directory",    true},
    {false, false, c::kMakeDirectory, "make directory",    false},
  };
  // clang-format on
  int made = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    file.Read();
    tree.ReadIfDue();
    // Marks set by an earlier case would turn a single-file command into its marked form.
    file.ClearMarks();
    file.SetCurrent(FileItem("B.TXT"));
    // The mark is on A.TXT while the bar stays on B.TXT, so the two forms work on different files.
    if (k.marked) file.SetMarked(FileItem("A.TXT"), true);
    // A new name for each case, NEW1, NEW2 and so on, made after the tree was read and before the
    // command. If the tree lists it afterwards, the command itself read the tree again; a reused
    // name could have been listed by an earlier case.
    const std::string dir = "NEW" + std::to_string(++made);
    pc_.MakeHostDir('C', dir);
    FileOps::log.clear();
    k.filePane ? DispatchFileCommand(k.code) : DispatchTreeCommand(k.code);
    ASSERT_EQ(FileOps::log.size(), 1u);
    EXPECT_EQ(FileOps::log[0], k.call);
    bool shown = false;
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i) shown |= tree.Tree().EntryPath(i) == "C:\\" + dir;
    EXPECT_EQ(shown, k.treeReRead);
  }
}

TEST_F(Loop, AFilePaneListingARenamedOrDeletedDirectoryMovesToItsParent) {
  OverlaidEntries entries{};
  entries.RenameEntry = &Calls::Rename;
  entries.DeleteEntry = &Calls::Delete;
  UseOverlaidEntries(&entries);
  Calls::answer = true;
  struct Case {
    const char* treeDir;
    const char* listed;
    uint16_t code;
    const char* after;
  };
  // clang-format off
  const Case cases[] = {
    {"C:\\GAMES",        "C:\\GAMES\\CHESS\\*.*", c::kRename, "C:\\*.*"},
    {"C:\\GAMES\\CHESS", "C:\\GAMES\\CHESS\\*.*", c::kDelete, "C:\\GAMES\\*.*"},
    {"C:\\DOS",          "C:\\GAMES\\*.*",        c::kRename, "C:\\GAMES\\*.*"},   // elsewhere: kept
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.treeDir) + " while " + k.listed);
    TreePaneList& tree = *TreePane();
    tree.Tree().RequestRead();
    tree.ReadIfDue();
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
      if (tree.Tree().EntryPath(i) == k.treeDir) tree.SetCurrent(i);
    FilePane()->SetMask(k.listed);
    FilePane()->Read();
    DispatchTreeCommand(k.code);
    EXPECT_EQ(FilePane()->PathAndMask(), k.after);
  }
}

TEST_F(Loop, ANewDriveIsReadWhenTheTreeIsNextActive) {
  pc_.MakeHostDir('D', "data");
  OverlaidEntries entries{};
  entries.ChooseDrive = &Calls::Drive;  // answers D
  UseOverlaidEntries(&entries);
  std::string bottom, firstLine;
  // This step runs at the loop's first wait, after the drive command below, so the rows it takes
  // show the tree as the loop has read it for D:.
  Script({[&] {
            bottom = pc_.Row(25);
            firstLine = pc_.Row(5);
            pc_.Key(kEsc);
          },
          Key(kKeyY)});
  DispatchTreeCommand(c::kDrive);
  EXPECT_EQ(Main().CurrentDrive, 'D');
  EXPECT_EQ(CommandLoop(), 0);
  EXPECT_EQ(bottom.rfind("D:\\", 0), 0u) << bottom;
  EXPECT_NE(firstLine.find("D:\\"), std::string::npos) << firstLine;
}

// The file pane lists D: at the first wait. The tree's line is taken only after Tab has made the
// tree active, since that is when it has to show the new drive.
TEST_F(Loop, ADriveChosenFromTheFilePaneIsTheTreesWhenItIsNextActive) {
  pc_.MakeHostDir('D', "data");
  OverlaidEntries entries{};
  entries.ChooseDrive = &Calls::Drive;  // answers D
  UseOverlaidEntries(&entries);
  SetActivePane(ActivePane::File);
  std::string fileLine, treeLine;
  Script({[&] {
            fileLine = FilePane()->PathAndMask();
            pc_.Key(kit::key::kTab);
          },
          [&] {
            treeLine = pc_.Row(5);
            pc_.Key(kEsc);
          },
          Key(kKeyY)});
  DispatchFileCommand(c::kDrive);
  EXPECT_EQ(CommandLoop(), 0);
  EXPECT_EQ(fileLine, "D:\\*.*");
  EXPECT_NE(treeLine.find("D:\\"), std::string::npos) << treeLine;
  EXPECT_EQ(Main().CurrentDrive, 'D');
}

// What a pane gave up after a zoom, a move or a resize shows the backdrop
// again, cell for cell and in its colours, as start-up drew it.
TEST_F(Loop, CellsAPaneLeavesShowTheBackdropAgain) {
  struct Case {
    const char* what;
    std::function<void()> act;
    // Left, top, right and bottom, whereas the mouse calls below take the row first. The narrowed
    // file pane goes from right edge 79 to 70, so columns 71 to 79 of rows 4 to 22 are compared.
    kit::CellRect given;  // cells the pane no longer covers
  };
  const Case cases[] = {
      {"zoom and back",
       [] {
         ToggleZoom(*FilePane(), FilePane()->ZoomItem());
         ToggleZoom(*FilePane(), FilePane()->ZoomItem());
       },
       {1, 3, 80, 23}},
      {"tree dragged one row up",
       [this] {
         // The whole drag is queued before Process is called; the kMouse command then carries it
         // out.
         pc_.Press(4, 12);
         pc_.MoveMouse(3, 12);
         pc_.Release(3, 12);
         ASSERT_EQ(TreePane()->Process(), kit::cmd::kMouseCommand);
         DispatchTreeCommand(c::kMouse);
       },
       {2, 22, 33, 22}},
      {"file pane made narrower",
       [this] {
         pc_.Press(22, 79);
         pc_.MoveMouse(22, 70);
         pc_.Release(22, 70);
         ASSERT_EQ(FilePane()->Process(), kit::cmd::kMouseCommand);
         DispatchFileCommand(c::kMouse);
       },
       {71, 4, 79, 22}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DisposeTreePane();
    DisposeFilePane();
    // The backdrop alone, as start-up drew it before the panes.
    std::vector<std::string> rows, attrs;
    // The backdrop is drawn with random numbers, so the generator is reset before this drawing and
    // again before the main screen is prepared. Otherwise the two patterns would differ and the
    // cells could not be compared.
    ResetRandom();
    DrawBackdrop();
    for (int r = 1; r <= 25; ++r) {
      rows.push_back(pc_.RowBytes(r));
      attrs.push_back(pc_.Attrs(r, 1, 80));
    }
    ResetRandom();
    PrepareMainScreen();
    k.act();
    for (int r = k.given.y1; r <= k.given.y2; ++r) {
      for (int col = k.given.x1; col <= k.given.x2; ++col) {
        // A cell that either pane still covers, or covers now, has no backdrop to show.
        if (FilePane()->Frame().Contains(col, r) || TreePane()->Frame().Contains(col, r)) continue;
        ASSERT_EQ(pc_.RowBytes(r)[size_t(col - 1)], rows[size_t(r - 1)][size_t(col - 1)]) << r << "," << col;
        // The attribute text of a row takes three characters a cell, of which two are the value:
        // column 71 starts at offset 210.
        ASSERT_EQ(pc_.Attrs(r, col, 1), attrs[size_t(r - 1)].substr(size_t(col - 1) * 3, 2)) << r << "," << col;
      }
    }
    DisposeTreePane();
    DisposeFilePane();
    // The drags stored new window places; the next case has to start from the shipped ones.
    Config() = shipped::Build();
  }
}

// Wherever a drag leaves a pane, the next start shows it there: the place
// stored is one start-up's fitting keeps.
TEST_F(Loop, APaneResizedDownwardsKeepsItsBottomRowAcrossAStart) {
  // The row the corner is dragged to and the bottom row that has to be stored: 20 is kept as it
  // is, while 23 and 25 are both held at 22.
  const std::pair<int, int> cases[] = {{20, 20}, {22, 22}, {23, 22}, {25, 22}};
  for (auto [dragTo, bottom] : cases) {
    SCOPED_TRACE(dragTo);
    Config() = shipped::Build();
    DisposeTreePane();
    DisposeFilePane();
    PrepareMainScreen();
    // Presses on the bottom right corner, which the shipped configuration puts at row 22, column
    // 79. The configuration is reset and the panes are built anew for each case so that the corner
    // is there.
    pc_.Press(22, 79);
    pc_.MoveMouse(dragTo, 79);
    pc_.Release(dragTo, 79);
    ASSERT_EQ(FilePane()->Process(), kit::cmd::kMouseCommand);
    DispatchFileCommand(c::kMouse);
    EXPECT_EQ(Config().FileWindow.y2, bottom);
    // Runs start-up's fitting on the stored place. It must change nothing, or the pane would come
    // up elsewhere than the drag left it.
    FitWindowsToScreen();
    EXPECT_EQ(Config().FileWindow.y2, bottom);
  }
}

// Five steps, five waits. The click at row 10, column 10 falls in the tree even after the drag, as
// the file pane then begins at column 24.
TEST_F(Loop, DraggingTheFilePaneKeepsItsNewPlaceForTheStore) {
  const kit::CellRect start = FilePane()->Frame();
  ASSERT_EQ(start, (kit::CellRect{34, 4, 79, 22}));
  Script({Key(kit::key::kTab),
          [this] {
            // Grab the top side and drag it one row up and ten columns left.
            pc_.Press(4, 50);
            pc_.MoveMouse(3, 40);
            pc_.Release(3, 40);
          },
          [this] { pc_.Click(10, 10); },  // into the tree pane
          [this] { pc_.Click(4, 2); },    // the tree's close item
          Key(kKeyY)});
  EXPECT_EQ(CommandLoop(), 0);
  ASSERT_EQ(seen_.size(), 5u);
  EXPECT_EQ(seen_[1].pane, ActivePane::File);
  EXPECT_EQ(seen_[2].pane, ActivePane::File);  // after the drag
  EXPECT_EQ(seen_[3].pane, ActivePane::Tree);  // the click into the tree
  EXPECT_TRUE(seen_[4].question);              // "-" asks to quit
  const WindowRect& r = Config().FileWindow;
  // From row 4, column 50 to row 3, column 40 is one row up and ten columns left: {34, 4, 79, 22}
  // becomes {24, 3, 69, 21}, with the size unchanged.
  EXPECT_EQ((kit::CellRect{r.x1, r.y1, r.x2, r.y2}), (kit::CellRect{24, 3, 69, 21}));
  EXPECT_EQ(Main().PaneRect[0], 2);  // the tree's frame was the last clicked
  EXPECT_EQ(Main().PaneRect[3], 22);
}

// A rename that asks for the new name on the bottom row, as the real one does.
bool PromptingRename(std::string_view) {
  std::string name = "X";
  // Stays false unless the prompt accepts the name, so a cancelled prompt reports that nothing was
  // renamed.
  bool accepted = false;
  common::PromptLine("New name: ", name, 25, 1, 12, 12, accepted);
  return accepted;
}

// A click is acted on once, by what it was pressed in, however long its
// button stays down: here the release always comes a wait later.
TEST_F(Loop, AButtonStillDownActsOnlyWhereItWasPressed) {
  OverlaidEntries entries{};
  entries.RenameEntry = &PromptingRename;
  const uint16_t renameKey = kit::key::kF2;
  kit::Commands(kit::TableKind::PickList).Bind(renameKey, c::kRename);
  using Step = std::function<void()>;
  // Row, column and button are captured by value, because the step runs long after this call has
  // returned.
  auto press = [this](int row, int col, uint8_t button) -> Step { return [=, this] { pc_.Press(row, col, button); }; };
  auto release = [this](int row, int col, uint8_t button) -> Step {
    return [=, this] { pc_.Release(row, col, button); };
  };
  const uint8_t left = pc::button::kLeft, right = pc::button::kRight;
  // Press and release are separate steps with a wait between them, and the record of that wait
  // shows whether the held button was acted on twice. In the last case NO lies at row 19, column
  // 40, inside the file pane's frame, so a second reading of the same press would move the focus
  // there.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<ActivePane, bool>> seen;
  };
  // clang-format off
  const Case cases[] = {
    {"right click in the file pane: back to the tree, no question",
     {Key(kit::key::kTab), press(10, 50, right), release(10, 50, right), Key(kEsc), Key(kKeyY)},
     {{ActivePane::Tree, false}, {ActivePane::File, false}, {ActivePane::Tree, false},
      {ActivePane::Tree, false}, {ActivePane::Tree, true}}},
    {"right click that cancels the tree's prompt: no question",
     {Key(renameKey), press(25, 30, right), release(25, 30, right), Key(kEsc), Key(kKeyY)},
     {{ActivePane::Tree, false}, {ActivePane::Tree, false}, {ActivePane::Tree, false},
      {ActivePane::Tree, false}, {ActivePane::Tree, true}}},
    {"left click on NO over the file pane: the tree stays active",
     {Key(kEsc), press(19, 40, left), release(19, 40, left), Key(kEsc), Key(kKeyY)},
     {{ActivePane::Tree, false}, {ActivePane::Tree, true}, {ActivePane::Tree, false},
      {ActivePane::Tree, false}, {ActivePane::Tree, true}}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    UseOverlaidEntries(&entries);
    SetActivePane(ActivePane::Tree);
    TreePane()->SetCurrent(1);
    // The records of the case before would otherwise be counted with this one's.
    seen_.clear();
    Script(k.steps);
    EXPECT_EQ(CommandLoop(), 0);
    ASSERT_EQ(seen_.size(), k.seen.size());
    for (size_t i = 0; i < k.seen.size(); ++i) {
      EXPECT_EQ(seen_[i].pane, k.seen[i].first) << "wait " << i;
      EXPECT_EQ(seen_[i].question, k.seen[i].second) << "wait " << i;
    }
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
    // The loop leaves a cleared screen behind, so the main screen is put up again for the next
    // case.
    PrepareMainScreen();
  }
}

}  // namespace
}  // namespace kvn
