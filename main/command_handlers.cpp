#include "main/command_handlers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/make_dirs.h"
#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "main/backdrop.h"
#include "main/pane_mouse.h"
#include "main/pull_down.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "run/app_menu.h"
#include "run/archive_front_end.h"
#include "run/program_runner.h"
#include "settings/bottom_message.h"
#include "settings/capacity_dialog.h"
#include "settings/config_block.h"
#include "settings/config_dialog.h"
#include "settings/help_index.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn {

namespace {
constexpr size_t kMaxFullName = 79;
constexpr uint8_t kAllEntries = pc::FileAttr::kAnyFile;

void ClearBottomRow() { kit::FillCells(kit::ScreenHeight(), 1, 80, ' ', 0x07); }

bool FromFile(uint8_t fromPane) { return fromPane == pane::kFile; }
uint8_t PaneArg(uint8_t fromPane) { return FromFile(fromPane) ? kFilePaneArg : kTreePaneArg; }

std::string CurrentFile() {
  FilePaneList* file = FilePane();
  return file ? kit::CutTo(file->CurrentName(), kMaxFullName) : std::string();
}

std::string CurrentDirectory() {
  TreePaneList* tree = TreePane();
  return tree ? kit::CutTo(tree->CurrentPath(), kMaxFullName) : std::string();
}

bool IsDirectoryEntry(const FilePaneList& file) {
  return file.Current() != 0 && file.Entry(file.Current()).IsDirectory();
}

// The tree's entry for `dir`, or for the nearest of its parents the tree
// still holds; 0 when not even the drive's root is there.
uint16_t TreeEntryOf(const TreePaneList& tree, std::string dir) {
  for (;;) {
    for (uint16_t i = 1; i <= tree.ItemCount(); ++i)
      if (kit::EqualNoCase(tree.Tree().EntryPath(i), dir)) return i;
    const std::string parent = kit::DirPart(dir);
    if (parent.empty() || kit::EqualNoCase(parent, dir)) return 0;
    dir = parent;
  }
}

// The tree read again now, whichever pane is active, so that directories
// made or removed show at once; its bar stays on `keep` (or on the nearest
// parent of it that is still there) rather than going back to DOS's
// current directory.
void ReadTreeNow(const std::string& keep) {
  TreePaneList* tree = TreePane();
  if (!tree) return;
  ShowScanning();
  tree->Tree().RequestRead();
  tree->ReadIfDue();
  if (uint16_t at = TreeEntryOf(*tree, keep)) {
    tree->SetCurrent(at);
    tree->Tree().Select(at);
  }
  tree->Redraw();
  ClearBottomRow();
}

// Files of the tree's current directory, or of the one the file pane
// lists, may have changed (an edit, a program run): their totals are added
// up again without reading the whole drive.
void RecountTreeTotals() {
  TreePaneList* tree = TreePane();
  if (!tree) return;
  const uint16_t pending = pc::PeekDosError();
  std::vector<uint16_t> entries = {tree->Current()};
  if (FilePane()) {
    std::string listed = FilePane()->Directory();
    while (listed.size() > 3 && listed.back() == '\\') listed.pop_back();
    for (uint16_t i = 1; i <= tree->ItemCount(); ++i)
      if (kit::EqualNoCase(tree->Tree().EntryPath(i), listed) && i != tree->Current()) entries.push_back(i);
  }
  for (uint16_t i : entries) tree->Tree().RecountTotal(i);
  pc::SetDosError(pending);
  tree->Redraw();
}

// The names the file pane lists, to find a renamed entry by its new name.
std::vector<std::string> ListedNames(const FilePaneList& file) {
  std::vector<std::string> names;
  for (uint16_t i = 1; i <= file.ItemCount(); ++i) names.push_back(kit::UpperCase(file.Entry(i).Name()));
  return names;
}

// After a rename from the file pane the list is read at once and the bar
// stays on the renamed entry, under its new name wherever that sorts: the
// one name the list did not hold before.
void FollowRename(const std::vector<std::string>& before, uint16_t was) {
  FilePaneList& file = *FilePane();
  file.Read();
  uint16_t at = 0;
  for (uint16_t i = 1; i <= file.ItemCount() && at == 0; ++i)
    if (std::find(before.begin(), before.end(), kit::UpperCase(file.Entry(i).Name())) == before.end()) at = i;
  if (at == 0) at = std::min<uint16_t>(was, file.ItemCount());
  if (at != 0) file.SetCurrent(at);
  file.Redraw();
}

// After a rename or delete from the file pane: a directory changed the
// tree as well.
void ReReadAfterFileEntryChange(bool wasDirectory) {
  if (FilePane()) FilePane()->RequestRead();
  if (wasDirectory && TreePane()) ReadTreeNow(TreePane()->CurrentPath());
}

// The file pane lists `pathAndMask` from its next read on.
void ListInFilePane(const std::string& pathAndMask) {
  Main().FileSpec = pathAndMask;
  FilePane()->SetMask(kit::CutTo(kit::UpperCase(pathAndMask), kMaxFullName), kAllEntries);
  FilePane()->RequestRead();
}

// A directory renamed or deleted from the tree may be the one the file pane
// lists, or lie above it: the pane moves to the changed directory's parent
// rather than list a directory that is no longer there.
void FollowTreeChange(const std::string& changed) {
  FilePaneList* file = FilePane();
  if (!file || changed.empty()) return;
  const std::string listed = kit::UpperCase(file->Directory());
  const std::string dir = kit::UpperCase(changed);
  if (listed == dir || listed.rfind(kit::AddBackslash(dir), 0) == 0)
    ListInFilePane(kit::AddBackslash(kit::DirPart(changed)) + Config().FileMask.Get());
}

// A rename or delete of the tree's directory that changed it: the tree is
// read again and the file pane follows.
void AfterTreeEntryChange(const std::string& dir) {
  TreePane()->Tree().RequestRead();
  FollowTreeChange(dir);
}

kit::Window* PaneWindow(uint8_t fromPane) {
  return FromFile(fromPane) ? static_cast<kit::Window*>(FilePane()) : TreePane();
}

// The handlers the registry's rows name. Each runs for the pane the command
// came from, and only for a pane its row says it is built for.

// The file pane returns Select only for a file: a program runs, other
// files are viewed.
void OnSelect(uint8_t fromPane) {
  if (FromFile(fromPane)) {
    OpenCurrentFile();
    return;
  }
  if (!FilePane() || !TreePane()) return;
  ListInFilePane(kit::AddBackslash(CurrentDirectory()) + Config().FileMask.Get());
  SetActivePane(ActivePane::File);
}

// Esc in the file pane never asks to quit; it only returns to the tree.
void OnQuit(uint8_t fromPane) {
  if (FromFile(fromPane)) {
    SetActivePane(ActivePane::Tree);
  } else {
    Main().QuitRequested = true;
  }
}

void OnExit(uint8_t) { Main().QuitRequested = true; }

void OnMouse(uint8_t fromPane) { HandlePaneMouse(*PaneWindow(fromPane), FromFile(fromPane)); }

// The current drive is the one the file pane lists, and that pane's change
// handler takes it back from there: a drive chosen in the file pane is
// listed from its root, so that the tree shows it when it is next active.
void OnChooseDrive(uint8_t fromPane) {
  char& drive = Main().CurrentDrive;
  const char before = kit::UpCase(drive);
  ChooseDrive(drive);
  const char chosen = kit::UpCase(drive);
  if (FromFile(fromPane) && FilePane() && chosen != before && chosen >= 'A' && chosen <= 'Z')
    ListInFilePane(std::string(1, chosen) + ":\\" + Config().FileMask.Get());
}

// Whether an entry a rename or delete was asked for is still there under
// its name: the operation was refused (the entry had changed since it was
// listed), and the panes are only marked for reading.
bool StillThere(const std::string& name, bool directory) {
  const uint16_t pending = pc::PeekDosError();
  const bool there = directory ? common::DirExists(name) : kit::FileExists(name);
  pc::SetDosError(pending);
  return there;
}

// A directory deleted from the tree: the tree is read again with its bar on
// the deleted directory's parent, and the file pane lists that directory.
void AfterTreeDelete(const std::string& dir) {
  if (StillThere(dir, true)) {
    AfterTreeEntryChange(dir);
    return;
  }
  ReadTreeNow(kit::DirPart(dir));
  if (FilePane()) ListInFilePane(kit::AddBackslash(CurrentDirectory()) + Config().FileMask.Get());
}

void DeleteOrRename(uint8_t fromPane, bool rename) {
  if (FromFile(fromPane)) {
    FilePaneList& file = *FilePane();
    bool dir = IsDirectoryEntry(file);
    const std::vector<std::string> before = rename ? ListedNames(file) : std::vector<std::string>{};
    const uint16_t was = file.Current();
    const std::string name = CurrentFile();
    bool changed = rename ? RenameEntry(name) : DeleteEntry(kFilePaneArg, name);
    if (!changed) return;
    ReReadAfterFileEntryChange(dir);
    if (rename && !StillThere(name, dir)) FollowRename(before, was);
    return;
  }
  const std::string dir = CurrentDirectory();
  bool changed = rename ? RenameEntry(dir) : DeleteEntry(kTreePaneArg, dir);
  if (!changed) return;
  if (rename) {
    AfterTreeEntryChange(dir);
  } else {
    AfterTreeDelete(dir);
  }
}

// After a file operation: the file pane always (sizes, names, what came or
// went), the tree at once when its totals or directories may have changed
// (a directory made for the destination shows in it straight away).
void ReReadAfterFileOperation(uint8_t changed) {
  if (FilePane()) FilePane()->RequestRead();
  if ((changed & (kFilesChanged | kTreeChanged)) && TreePane()) ReadTreeNow(TreePane()->CurrentPath());
}

// With marked files the delete key deletes them all; otherwise the entry
// under the bar.
void OnDelete(uint8_t fromPane) {
  if (FromFile(fromPane) && FilePane()->MarkedCount() > 0) {
    ReReadAfterFileOperation(DeleteMarked());
    return;
  }
  DeleteOrRename(fromPane, false);
}

// The file pane: the marked files, else the file under the bar. The tree:
// every file of its directory (the file pane then lists that directory).
void OnCopy(uint8_t fromPane) {
  if (!FromFile(fromPane)) {
    ReReadAfterFileOperation(CopyMoveDirectory(false) | kTreeChanged);
    return;
  }
  ReReadAfterFileOperation(FilePane()->MarkedCount() > 0 ? CopyMarked() : CopyCurrentFile(kFilePaneArg));
}

void OnMove(uint8_t fromPane) {
  if (!FromFile(fromPane)) {
    ReReadAfterFileOperation(CopyMoveDirectory(true) | kTreeChanged);
    return;
  }
  ReReadAfterFileOperation(FilePane()->MarkedCount() > 0 ? MoveMarked() : MoveOneFile());
}

// The list shows the new dates, times and attributes once it is read again.
void OnAttributes(uint8_t) {
  FilePaneList& file = *FilePane();
  if (file.MarkedCount() > 0) {
    ChangeDateTimeAttr(0);
  } else if (file.Current() != 0 && !IsDirectoryEntry(file)) {
    std::string change;
    AskDateTimeAttr(CurrentFile(), change, 1);
  }
  file.RequestRead();
}

// The tree is read again by the operation itself, its bar on the new one.
void OnMakeDirectory(uint8_t fromPane) {
  if (MakeDirectory() && FromFile(fromPane)) FilePane()->RequestRead();
}

// Z packs the file under the bar, or with two or more marked files every
// file of the directory; U unpacks the archive under the bar. The lines
// run through the program runner.
void OnCompress(uint8_t) {
  FilePaneList* file = FilePane();
  if (!file || file->Current() == 0 || IsDirectoryEntry(*file)) return;
  std::string files = file->MarkedCount() >= 2 ? kit::AddBackslash(file->Directory()) + "*.*" : CurrentFile();
  CompressFiles(files, [](std::string_view line, bool askEdit) { RunProgram(line, askEdit); });
  file->RequestRead();
}

void OnUncompress(uint8_t) {
  FilePaneList* file = FilePane();
  if (!file || file->Current() == 0 || IsDirectoryEntry(*file)) return;
  UncompressArchive(CurrentFile(), [](std::string_view line, bool askEdit) { RunProgram(line, askEdit); });
  file->RequestRead();
}

void OnSelectByMask(uint8_t) { SelectByMask(kFilePaneArg); }

void OnDeleteOne(uint8_t fromPane) { DeleteOrRename(fromPane, false); }
void OnRename(uint8_t fromPane) { DeleteOrRename(fromPane, true); }

// From the file pane the tree reads the drive again when it is next
// active; the file pane stays active and its list as it is.
void OnRescan(uint8_t fromPane) {
  if (FromFile(fromPane)) {
    SelectPane(ActivePane::Tree);
    ShowScanning();
    if (TreePane()) TreePane()->Tree().RequestRead();
    SelectPane(ActivePane::File);
    return;
  }
  TreePane()->Tree().RequestRead();
}

void OnListStyle(uint8_t fromPane) { ToggleListStyle(PaneArg(fromPane)); }

// Marking all leaves the directories out: they refuse a mark.
void OnMarkAll(uint8_t) {
  FilePaneList& file = *FilePane();
  file.MarkAll(file.MarkedCount() == 0);
  file.Redraw();
  ShowItemInfo();
}

void OnZoom(uint8_t fromPane) {
  if (FromFile(fromPane)) {
    ToggleZoom(*FilePane(), FilePane()->ZoomItem());
  } else {
    ToggleZoom(*TreePane(), TreePane()->ZoomItem());
  }
}

// A directory cannot carry a mark; the bar steps on unless it is on the
// last entry.
void OnMark(uint8_t) {
  FilePaneList& file = *FilePane();
  uint16_t item = file.Current();
  if (item == 0) return;
  file.ToggleMark(item);
  if (item < file.ItemCount()) file.SetCurrent(uint16_t(item + 1));
  file.Redraw();
  // The marked total and the entry now under the bar.
  ShowItemInfo();
}

void OnBrowse(uint8_t) { ViewFileOrAsk(); }
// The tree pane prints its tree: the empty name.
void OnPrint(uint8_t fromPane) { PrintFile(FromFile(fromPane) ? CurrentFile() : std::string()); }
void OnLineFeed(uint8_t) { PrinterCommand("LINE"); }
void OnFormFeed(uint8_t) { PrinterCommand("FORM"); }

void OnSwitchPane(uint8_t fromPane) { SetActivePane(FromFile(fromPane) ? ActivePane::Tree : ActivePane::File); }

// The dialog rebuilds the tree pane when the capacity changes; the tree
// reads the drive with the new buffer before it shows it.
void OnDirectoryCapacity(uint8_t) { DirectoryCapacityDialog(); }

void OnMenu(uint8_t) { ShowPullDownMenu(); }
void OnConfig(uint8_t) { ConfigDialog(); }

// A file found is shown in the file pane, which becomes the active one.
void OnFindFile(uint8_t fromPane) {
  const std::string listed = Main().FileSpec;
  FindFile(PaneArg(fromPane));
  if (Main().FileSpec != listed) SetActivePane(ActivePane::File);
}

void OnFileMask(uint8_t fromPane) { ChooseFileMask(PaneArg(fromPane)); }
void OnKeyMode(uint8_t) { ToggleKeyMode(); }

// The mode switch cleared the screen: the backdrop, both panes at the new
// height and the info panel are drawn again.
void OnScreenHeight(uint8_t) {
  const int rows = kit::ScreenHeight();
  ToggleScreenHeight();
  if (kit::ScreenHeight() == rows) return;
  kit::SetBlink(false);
  kit::HideMouse();
  DrawBackdrop();
  for (kit::Window* pane : {static_cast<kit::Window*>(FilePane()), static_cast<kit::Window*>(TreePane())}) {
    if (!pane) continue;
    pane->AdaptToScreen();
    pane->Draw();
  }
  kit::ShowMouse();
  ShowTreeInfo();
}
void OnHelp(uint8_t) { HelpIndex(); }

// A program may have changed the files the pane lists, and so the totals
// the tree shows for them.
void AfterRun() {
  if (FilePane()) FilePane()->RequestRead();
  RecountTreeTotals();
}

void OnRun(uint8_t) {
  if (FilePane()->Current() == 0 || IsDirectoryEntry(*FilePane())) return;
  RunProgram(CurrentFile(), true);
  AfterRun();
}

void OnDosShell(uint8_t) {
  RunProgram("COMMAND.COM", false);
  AfterRun();
}

// The external editor when one is set up, else the built-in one.
void OnEdit(uint8_t) {
  const std::string editor = Config().EditorProgram.Get();
  if (editor.empty()) {
    EditFile(CurrentFile());
    FilePane()->RequestRead();
    RecountTreeTotals();
    return;
  }
  if (FilePane()->Current() == 0 || IsDirectoryEntry(*FilePane())) return;
  RunProgram(editor + " " + CurrentFile(), false);
  AfterRun();
}

void OnSystemInfo(uint8_t) { ShowSystemInfo(); }

void OnAppMenu(uint8_t) {
  ShowAppMenu();
  AfterRun();
}

using Handler = void (*)(uint8_t fromPane);

// The handler column of the registry, row for row.
// clang-format off
constexpr Handler kHandlers[] = {
#define KVN_COMMAND(name, code, alt, plain, panes, built, handler, ...) handler,
#include "core/commands.def"
#undef KVN_COMMAND
};
// clang-format on
static_assert(std::size(kHandlers) == Commands().size());

Handler HandlerOf(const CommandInfo& row) { return kHandlers[&row - Commands().data()]; }
}  // namespace

void ShowScanning() {
  ClearBottomRow();
  BottomMessage(ScanningMessage(Main().CurrentDrive));
}

void SelectPane(ActivePane pane) {
  TreePaneList* tree = TreePane();
  FilePaneList* file = FilePane();
  if (tree) tree->SetActive(pane == ActivePane::Tree);
  if (file) file->SetActive(pane == ActivePane::File);
  kit::Window* other = pane == ActivePane::Tree ? static_cast<kit::Window*>(file) : tree;
  if (other && other->OnScreen()) other->DrawFrame();
}

bool HasHandler(uint16_t code) {
  const CommandInfo* row = FindCommand(code);
  return row && HandlerOf(*row) != nullptr;
}

void DispatchCommand(uint16_t code, uint8_t fromPane) {
  if (!PaneWindow(fromPane)) return;
  const CommandInfo* row = FindCommand(code);
  if (!row || !row->BuiltFor(fromPane)) return;
  if (Handler handler = HandlerOf(*row)) handler(fromPane);
}

void DispatchFileCommand(uint16_t code) { DispatchCommand(code, pane::kFile); }
void DispatchTreeCommand(uint16_t code) { DispatchCommand(code, pane::kTree); }

}  // namespace kvn
