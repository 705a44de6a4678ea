#include "main/command_loop.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/flush_keyboard.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "main/command_loop_codes.h"
#include "main/main_state.h"
#include "main/overlaid.h"
#include "main/pane_mouse.h"
#include "settings/bottom_message.h"
#include "settings/config_block.h"
#include "settings/info_panel.h"
#include "settings/panes.h"
#include "settings/panes_frame.h"
#include "settings/store_config.h"

namespace kvn {

namespace {
ActivePane gActive = ActivePane::Tree;

constexpr size_t kMaxFullName = 79;
constexpr uint8_t kAllEntries = 0x3F;

void ClearBottomRow() { kit::FillCells(kit::ScreenHeight(), 1, 80, ' ', 0x07); }

void ShowScanning() {
  ClearBottomRow();
  BottomMessage(ScanningMessage(Main().CurrentDrive));
}

// The active pane gets the active frame, the other its alternate one.
void SelectPane(ActivePane pane) {
  TreePaneList* tree = TreePane();
  FilePaneList* file = FilePane();
  if (tree) tree->SetActive(pane == ActivePane::Tree);
  if (file) file->SetActive(pane == ActivePane::File);
  kit::Window* other = pane == ActivePane::Tree ? static_cast<kit::Window*>(file) : tree;
  if (other && other->OnScreen()) other->DrawFrame();
}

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

// After a rename or delete from the file pane: a directory changed the
// tree as well.
void ReReadAfterFileEntryChange(bool wasDirectory) {
  if (FilePane()) FilePane()->RequestRead();
  if (wasDirectory && TreePane()) TreePane()->Tree().RequestRead();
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

void OpenTreeDirectory() {
  FilePaneList* file = FilePane();
  if (!file || !TreePane()) return;
  ListInFilePane(kit::AddBackslash(CurrentDirectory()) + Config().FileMask.Get());
  SetActivePane(ActivePane::File);
}

// The current drive is the one the file pane lists, and the pane's change
// handler takes it back from there: a new drive is listed from its root, so
// that the tree shows it when it is next active.
void ChooseDriveForFilePane() {
  char& drive = Main().CurrentDrive;
  const char before = char(kit::UpCase(drive));
  ChooseDrive(drive);
  const char chosen = char(kit::UpCase(drive));
  if (chosen != before && chosen >= 'A' && chosen <= 'Z')
    ListInFilePane(std::string(1, chosen) + ":\\" + Config().FileMask.Get());
}

void RescanFromFilePane() {
  SelectPane(ActivePane::Tree);
  ShowScanning();
  if (TreePane()) TreePane()->Tree().RequestRead();
  SelectPane(ActivePane::File);
}

// A directory cannot carry a mark; the bar steps on unless it is on the
// last entry.
void MarkAndStepDown(FilePaneList& file) {
  uint16_t item = file.Current();
  if (item == 0) return;
  file.ToggleMark(item);
  if (item < file.ItemCount()) file.SetCurrent(uint16_t(item + 1));
  file.Redraw();
  // The marked total and the entry now under the bar.
  ShowItemInfo();
}

void MarkAllOrNone(FilePaneList& file) {
  // Marking all leaves the directories out: they refuse a mark.
  file.MarkAll(file.MarkedCount() == 0);
  file.Redraw();
  ShowItemInfo();
}
}  // namespace

ActivePane CurrentPane() { return gActive; }
void SetActivePane(ActivePane pane) { gActive = pane; }
void DispatchFileCommand(uint16_t code) {
  FilePaneList* file = FilePane();
  if (!file) return;
  namespace c = command;
  switch (code) {
    case c::kQuit:
      SetActivePane(ActivePane::Tree);
      break;
    case c::kMouse:
    case c::kMouseOther:
      HandlePaneMouse(*file, true);
      break;
    case c::kDrive:
      ChooseDriveForFilePane();
      break;
    case c::kDelete:
    case c::kDeleteOne:
      // Several marked files are the multi-file delete's; without it only
      // the single entry is deleted, and only when no marks say otherwise.
      if (code == c::kDelete && file->MarkedCount() > 0) break;
      {
        bool dir = IsDirectoryEntry(*file);
        if (DeleteEntry(kFilePaneArg, CurrentFile())) ReReadAfterFileEntryChange(dir);
      }
      break;
    case c::kRename:
      {
        bool dir = IsDirectoryEntry(*file);
        if (RenameEntry(CurrentFile())) ReReadAfterFileEntryChange(dir);
      }
      break;
    case c::kRescan:
      RescanFromFilePane();
      break;
    case c::kListStyle:
      ToggleListStyle(kFilePaneArg);
      break;
    case c::kMarkAll:
      MarkAllOrNone(*file);
      break;
    case c::kZoom:
      ToggleZoom(*file, file->ZoomItem());
      break;
    case c::kMark:
      MarkAndStepDown(*file);
      break;
    case c::kSwitchPane:
    case c::kSwitchPaneBack:
      SetActivePane(ActivePane::Tree);
      break;
    case c::kExit:
      Main().QuitRequested = true;
      break;
    default:
      // kIgnored, and the codes whose operations come with their own
      // modules: opening and editing files, copy and move, printing, the
      // programs, the menus, the archivers, the settings dialog.
      break;
  }
}

void DispatchTreeCommand(uint16_t code) {
  TreePaneList* tree = TreePane();
  if (!tree) return;
  namespace c = command;
  switch (code) {
    case c::kSelect:
      OpenTreeDirectory();
      break;
    case c::kQuit:
    case c::kExit:
      Main().QuitRequested = true;
      break;
    case c::kMouse:
    case c::kMouseOther:
      HandlePaneMouse(*tree, false);
      break;
    case c::kDrive:
      ChooseDrive(Main().CurrentDrive);
      break;
    case c::kDelete:
    case c::kDeleteOne:
    case c::kRename: {
      const std::string dir = CurrentDirectory();
      bool changed = code == c::kRename ? RenameEntry(dir) : DeleteEntry(kTreePaneArg, dir);
      if (changed) {
        tree->Tree().RequestRead();
        FollowTreeChange(dir);
      }
      break;
    }
    case c::kRescan:
      tree->Tree().RequestRead();
      break;
    case c::kListStyle:
      ToggleListStyle(kTreePaneArg);
      break;
    case c::kZoom:
      ToggleZoom(*tree, tree->ZoomItem());
      break;
    case c::kSwitchPane:
    case c::kSwitchPaneBack:
      SetActivePane(ActivePane::File);
      break;
    default:
      break;
  }
}

void CommandTurn() {
  kit::SetMouseWindow(1, 1, kit::ScreenWidth(), kit::ScreenHeight());
  kit::FlushMouseQueue();
  common::FlushKeyboard();
  kit::HideCursor();

  if (gActive == ActivePane::File && FilePane()) {
    FilePaneList& file = *FilePane();
    SelectPane(ActivePane::File);
    file.AdaptToScreen();
    if (file.OnScreen()) file.DrawFrame();
    DispatchFileCommand(file.Process());
  }
  if (gActive == ActivePane::Tree && TreePane() && !Main().QuitRequested) {
    TreePaneList& tree = *TreePane();
    ShowScanning();
    SelectPane(ActivePane::Tree);
    tree.AdaptToScreen();
    if (tree.OnScreen()) tree.DrawFrame();
    tree.Tree().SetTreeDrive(Main().CurrentDrive);
    DispatchTreeCommand(tree.Process());
  }
}

bool QuitConfirmed() {
  if (Config().SkipExitPrompt != 0) return true;
  bool yes = common::AskYesNo(Main().QuitEscaped, "   Do you want to QUIT Kestravolin ?");
  kit::FullScreenWindow();
  return yes;
}

void ExitSequence() {
  DisposeTreePane();
  DisposeFilePane();
  if (kit::ScreenHeight() > 25) kit::SelectFont8x8(false);
  kit::FullScreenWindow();
  kit::FillCells(1, 1, kit::ScreenWidth() * kit::ScreenHeight(), ' ', 0x07);
  kit::HideMouse();
  StoreConfigBlock();
  kit::FillCells(1, 1, kit::ScreenWidth() * kit::ScreenHeight(), ' ', 0x07);
  kit::SetBlink(true);
  kit::NormalCursor();
  kit::GotoRowCol(1, 1);
}

int CommandLoop() {
  // Without both panes there is no screen to come back to: nothing to ask.
  auto panes = [] { return TreePane() != nullptr && FilePane() != nullptr; };
  while (panes()) {
    Main().QuitRequested = false;
    while (!Main().QuitRequested && panes()) CommandTurn();
    if (!panes() || QuitConfirmed()) break;
  }
  ExitSequence();
  return 0;
}

}  // namespace kvn
