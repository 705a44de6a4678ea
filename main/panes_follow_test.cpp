// What the panes show right after an operation changed the disk under them:
// directories made or removed, a renamed file, a file edited. Each operation
// stands in for the overlay file's and changes the disk as the real one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "kit/strings.h"
#include "main/command_handlers.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace c = command;
using testing::FileItem;

// The panes as the shipped configuration places them: the tree's lines in
// rows 5 to 21, columns 3 to 32; the file pane's in columns 35 to 78, the
// names in two columns as NAME    .EXT.
constexpr int kFirstRow = 5, kLastRow = 21;

struct Disk {
  static inline testkit::TestPc* pc = nullptr;
  static inline std::string made, renameTo, removed, appended;
  static uint8_t MakeAndReport() {
    pc->MakeHostDir('C', made);
    return kTreeChanged | kFilesChanged;
  }
  static bool Rename(std::string_view name) {
    std::filesystem::rename(pc->HostPath('C', "b.txt"), pc->HostPath('C', renameTo));
    return name == "C:\\B.TXT";
  }
  static bool Delete(uint8_t, std::string_view) {
    std::filesystem::remove_all(pc->HostPath('C', removed));
    return true;
  }
  static void Edit(std::string_view) { pc->WriteHostFile('C', "b.txt", appended); }
};

class PanesFollow : public kvn::testing::MainScreenTest {
 protected:
  PanesFollow() {
    pc_.MakeHostDir('C', "dos");
    pc_.MakeHostDir('C', "games/chess");
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) pc_.WriteHostFile('C', f, "12345");
    ShowMainScreen();
    Disk::pc = &pc_;
    entries_.CopyMarked = &Disk::MakeAndReport;
    entries_.MoveMarked = &Disk::MakeAndReport;
    entries_.MoveOneFile = &Disk::MakeAndReport;
    entries_.RenameEntry = &Disk::Rename;
    entries_.DeleteEntry = &Disk::Delete;
    entries_.EditFile = &Disk::Edit;
    UseOverlaidEntries(&entries_);
    FilePane()->Read();
    TreePane()->ReadIfDue();
  }

  // The row and column where the pane's lines show `text`; row 0 when
  // none does.
  std::pair<int, int> CellShowing(const std::string& text, int col, int width) const {
    for (int row = kFirstRow; row <= kLastRow; ++row)
      if (size_t at = pc_.Text(row, col, width).find(text); at != std::string::npos) return {row, col + int(at)};
    return {0, 0};
  }
  int TreeRow(const std::string& text) const { return CellShowing(text, 3, 30).first; }
  // A file of the list: where its name begins ("A.TXT" shows as A       .TXT).
  std::pair<int, int> FileCell(const std::string& name) const {
    const size_t dot = name.find('.');
    return CellShowing(kit::PadRight(name.substr(0, dot), 8) + name.substr(dot), 35, 44);
  }

  void PutTreeBarOn(const std::string& path) {
    TreePaneList& tree = *TreePane();
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
      if (tree.Tree().EntryPath(i) == path) tree.SetCurrent(i);
    tree.Redraw();
  }

  OverlaidEntries entries_{};
};

// A copy or move from the file pane that made its destination's directories
// shows them in the tree at once, as making a directory does; the tree's
// bar stays where it was.
TEST_F(PanesFollow, DirectoriesMadeByAFileOperationShowInTheTreeAtOnce) {
  struct Case {
    uint16_t code;
    bool marked;
    const char* made;
    const char* shown;
  };
  // clang-format off
  const Case cases[] = {
    {c::kCopy, true,  "newdir/deep", "DEEP"},
    {c::kMove, true,  "other/lower", "LOWER"},
    {c::kMove, false, "third",       "THIRD"},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.made);
    PutTreeBarOn("C:\\DOS");
    FilePaneList& file = *FilePane();
    file.Read();
    file.ClearMarks();
    file.SetCurrent(FileItem("B.TXT"));
    if (k.marked) file.SetMarked(FileItem("A.TXT"), true);
    Disk::made = k.made;
    ASSERT_EQ(TreeRow(k.shown), 0);
    DispatchFileCommand(k.code);
    EXPECT_NE(TreeRow(k.shown), 0);
    EXPECT_EQ(TreePane()->CurrentPath(), "C:\\DOS");
  }
}

// The bar stays on the renamed file under its new name, wherever that name
// sorts, and the list shows it there.
TEST_F(PanesFollow, ARenamedFileKeepsTheBarUnderItsNewName) {
  for (const char* to : {"zz.txt", "aa.txt"}) {
    SCOPED_TRACE(to);
    FilePaneList& file = *FilePane();
    file.SetActive(true);
    file.SetCurrent(FileItem("B.TXT"));
    file.Redraw();
    const auto [barRow, barCol] = FileCell("B.TXT");
    ASSERT_NE(barRow, 0);
    const uint8_t barAttr = pc_.Attr(barRow, barCol);
    Disk::renameTo = to;
    DispatchFileCommand(c::kRename);
    const std::string shown = kit::UpperCase(to);
    EXPECT_EQ(file.CurrentName(), "C:\\" + shown);
    const auto [row, col] = FileCell(shown);
    ASSERT_NE(row, 0);
    EXPECT_EQ(pc_.Attr(row, col), barAttr);
    const auto [other, otherCol] = FileCell("C.TXT");
    EXPECT_NE(pc_.Attr(other, otherCol), barAttr);
    // Back for the next case.
    std::filesystem::rename(pc_.HostPath('C', to), pc_.HostPath('C', "b.txt"));
    file.RequestRead();
    file.Read();
  }
}

// A directory deleted from the tree: the bar goes to its parent, and the
// file pane lists the directory under the bar, whatever it listed before.
TEST_F(PanesFollow, ADeletedTreeDirectoryLeavesTheBarOnItsParentAndTheFilePaneThere) {
  struct Case {
    const char* remove;
    const char* dir;
    const char* listed;  // before
    const char* parent;
    const char* gone;
    const char* listedAfter;
  };
  // clang-format off
  const Case cases[] = {
    {"games/chess", "C:\\GAMES\\CHESS", "C:\\GAMES\\CHESS\\*.*", "C:\\GAMES", "CHESS", "C:\\GAMES\\*.*"},
    {"dos",         "C:\\DOS",          "C:\\GAMES\\*.*",        "C:\\",      "DOS",   "C:\\*.*"},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dir);
    FilePane()->SetMask(k.listed);
    FilePane()->Read();
    PutTreeBarOn(k.dir);
    ASSERT_EQ(TreePane()->CurrentPath(), k.dir);
    Disk::removed = k.remove;
    DispatchTreeCommand(c::kDelete);
    EXPECT_EQ(TreePane()->CurrentPath(), k.parent);
    EXPECT_EQ(TreeRow(k.gone), 0);
    FilePane()->Read();
    EXPECT_EQ(FilePane()->PathAndMask(), k.listedAfter);
  }
}

// The tree's total for the directory of an edited file is its files' sizes
// now, without a rescan.
TEST_F(PanesFollow, AnEditLeavesTheTreeTotalOfItsDirectoryRight) {
  FilePaneList& file = *FilePane();
  file.SetCurrent(FileItem("B.TXT"));
  PutTreeBarOn("C:\\");
  const int root = TreeRow("C:\\");
  ASSERT_NE(root, 0);
  EXPECT_NE(pc_.Text(root, 3, 30).find(" 15 "), std::string::npos);
  Disk::appended = std::string(4000, 'x');
  DispatchFileCommand(c::kEdit);
  const uint32_t total = TreePane()->Tree().Entry(1).sizeTotal;  // a packed field: read as a copy
  EXPECT_EQ(total, 4010u);
  EXPECT_NE(pc_.Text(root, 3, 30).find(" 4010 "), std::string::npos) << pc_.Text(root, 3, 30);
}

}  // namespace
}  // namespace kvn
