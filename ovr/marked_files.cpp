#include "ovr/marked_files.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/flush_keyboard.h"
#include "common/make_dirs.h"
#include "common/prompt_line.h"
#include "kit/dos_services.h"
#include "kit/host_names.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/file_transfer.h"
#include "ovr/rename_entry.h"
#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "settings/config_block.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {

constexpr int kTargetMaxLen = 50;
constexpr int kTargetWidth = 40;
constexpr size_t kMaxName = 79;
constexpr uint8_t kHintAttr = 0xE0;
constexpr uint8_t kTargetAttr = 0x4E;
constexpr uint8_t kCautionAttr = 0x4F;
constexpr uint8_t kAllEntries = pc::FileAttr::kAnyFile;
// The square root sign of code page 437, which stands for the marked files in the copy and move
// prompts.
const std::string kCheck = "\xFB";

void BlankBottomRow() { kit::FillCells(kit::ScreenHeight(), 1, kit::ScreenWidth(), ' ', 0x07); }

std::string Target() { return Config().CopyTarget.Get(); }
void SetTarget(std::string_view text) { Config().CopyTarget.Set(text); }

bool Ask(std::string_view question, bool& escaped) {
  bool yes = common::AskYesNo(escaped, question);
  // The callers go on writing at rows counted from the whole screen, so the full window is set
  // again after each question.
  kit::FullScreenWindow();
  return yes;
}

// The destination directory: offered from CopyTarget, tested, made on YES.
// False when the operation ends here. `single` is the way of MoveOneFile
// and CopyCurrentFile: the bottom rows blanked before the directory is
// made, and an empty answer ends the operation.
// Where the PC has the long-name services the directory is a path of host
// names: typed as the user writes it (case kept), found by host names, 8.3
// names or either case, and a missing level made under the name typed.
bool ChooseDestination(std::string_view prompt, std::string_view makeQuestion, bool single) {
  const int h = kit::ScreenHeight();
  SetTarget(kit::DirPart(Target()));
  kit::WriteAt(" Example: C:\\DOS ", h - 1, 1, kHintAttr);
  std::string text = Target();
  bool accepted = false;
  const bool hostNames = kit::LongNamesOn(text);
  if (hostNames) {
    common::PromptLineAsTyped(prompt, text, h, 1, kTargetMaxLen, kTargetWidth, accepted);
  } else {
    common::PromptLine(prompt, text, h, 1, kTargetMaxLen, kTargetWidth, accepted);
  }
  common::BlankBottomRows();
  if (!accepted) return false;
  SetTarget(text);
  if (single && text.empty()) return false;
  if (kit::HasWildcards(text)) {
    EntryFailure(" " + text + " IS NOT A DIRECTORY NAME ! ");
    return false;
  }
  SetTarget(kit::AddBackslash(Target()));
  std::string dir = kit::DirPart(Target());
  if (dir.size() >= 2 && dir[1] == ':' && !kit::DriveValid(kit::UpCase(dir[0]))) {
    EntryFailure(" DRIVE " + dir.substr(0, 2) + " DOES NOT EXIST ! ");
    return false;
  }
  // The drive typed may differ from the one the prompt began on.
  const bool longDir = kit::LongNamesOn(dir);
  if (longDir && common::HostDirToShow(dir) != dir) {
    // The directory it comes to, as the 8.3 services would take it (no ".."
    // above a root), which the files' names then start from.
    dir = common::HostDirToShow(dir);
    SetTarget(kit::AddBackslash(dir));
  }
  const std::string hostDir = kit::HostSpelling(dir);
  if (longDir ? !common::HostDirExists(hostDir) : !common::DirExists(dir)) {
    kit::WriteAt(" " + (longDir ? dir : common::DirToShow(dir)) + " * ", h, 1, kTargetAttr);
    bool escaped = false;
    bool yes = Ask(makeQuestion, escaped);
    if (!yes) {
      if (single) common::BlankBottomRows();
      return false;
    }
    common::BlankBottomRows();
    if (longDir) {
      common::MakeHostDirs(hostDir);
    } else {
      common::MakeDirs(dir);
    }
    if (uint16_t err = pc::DosError(); err != 0) {
      common::SoundBell();
      common::ShowFailureAndWait(" UNABLE TO MAKE " + kit::CutTo(longDir ? dir : common::DirToShow(dir), 50) + ": " +
                                 DosErrorText(err) + " ! ");
      common::BlankBottomRows();
      return false;
    }
  }
  return true;
}

// The destination directory is the directory the files come from.
bool IntoItself(const FilePaneList& file) {
  const uint16_t pending = pc::PeekDosError();
  pc::HostFileId from, to;
  bool same = pc::GetHostFileId(file.Directory(), from) == 0 &&
              pc::GetHostFileId(kit::HostSpelling(kit::DirPart(Target())), to) == 0 && from == to;
  pc::SetDosError(pending);
  if (!same) return false;
  EntryFailure(" " + kit::CutTo(kit::DirPart(Target()), 50) + " IS WHERE THE FILES ARE ! ");
  return true;
}

// The first marked item behind `after`, or ItemCount() + 1 when there is none, which ends the
// callers' loops. With items 2 and 5 of 6 marked, 0 gives 2, 2 gives 5 and 5 gives 7.
uint16_t NextMarked(const FilePaneList& file, uint16_t after) {
  for (uint16_t i = uint16_t(after + 1); i <= file.ItemCount() && i != 0; ++i)
    if (file.Marked(i)) return i;
  return uint16_t(file.ItemCount() + 1);
}

// A key waiting between files: true for Esc; anything else is dropped with
// the rest of the type-ahead.
bool EscapePressed() {
  if (!kit::KeyOrButtonPressed()) return false;
  // Only the first waiting key is looked at: an Esc typed behind another key is flushed with the
  // rest.
  uint16_t key = kit::ReadKeyOrButton();
  if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
  if (key == kit::key::kEsc) return true;
  common::FlushKeyboard();
  return false;
}

// The first question of copy and move: YES for no overwrite questions.
bool AskAuto(std::string_view question, bool& askEach) {
  bool escaped = false;
  bool yes = Ask(question, escaped);
  common::BlankBottomRows();
  // Esc leaves askEach as it was; the caller must stop and not read it as NO.
  if (escaped) return false;
  askEach = !yes;
  return true;
}

uint8_t Transfer(bool move) {
  uint8_t result = 0;
  FilePaneList* file = FilePane();
  if (!file) return result;
  bool askEach = true;
  if (!AskAuto(
          move ? " Auto overwrite moved files without prompt ? " : " Auto overwrite copied files without prompt ? ",
          askEach))
    return result;
  if (!ChooseDestination(move ? " Move " + kCheck + " to ? " : " Copy " + kCheck + " to ? ", " * Make new directory ? ",
                         false))
    return result;
  result |= kTreeChanged;  // a directory may have been made
  if (file->MarkedCount() == 0 || IntoItself(*file)) return result;
  const MarkedFiles marked(*file);
  uint16_t i = NextMarked(*file, 0);
  file->Redraw();
  // The files over old ones and the moves to other file systems are
  // finished a batch at a time, with one sync each, and all before the end.
  {
    TransferBatch batch;
    while (i <= file->ItemCount()) {
      if (move && EscapePressed()) break;
      const std::string listed = kit::CutTo(file->FullName(i), kMaxName);
      std::string name;
      const bool reached = marked.Reach(listed, move ? "NOT MOVED" : "NOT COPIED", name);
      SetTarget(kit::AddBackslash(kit::DirPart(Target())) + kit::FilePart(name));
      file->SetCurrent(i);
      ShowMarkedTotals();
      result |= kFilesChanged;
      if (!reached) {
        file->SetMarked(i, false);
      } else if (move) {
        bool moved = false;
        MoveOneTracked(name, Target(), askEach, moved);
        if (moved) {
          file->RemoveItem(i);
          --i;
        } else {
          file->SetMarked(i, false);
        }
      } else {
        TransferOneFile(kTransferCopy, name, Target(), askEach);
        if (EscapePressed()) {
          file->SetMarked(i, false);
          file->Redraw();
          break;
        }
        file->SetMarked(i, false);
      }
      i = NextMarked(*file, i);
      file->Redraw();
    }
  }
  ShowMarkedTotals();
  return result;
}

// The one file of MoveOneFile and CopyCurrentFile.
uint8_t TransferCurrent(bool move) {
  uint8_t result = 0;
  FilePaneList* file = FilePane();
  if (!file) return result;
  BlankBottomRow();
  const std::string current = kit::CutTo(file->CurrentName(), kMaxName);
  // A directory under the bar does not pass FileExists, so nothing is asked for it.
  if (file->Current() == 0 || !kit::FileExists(current)) return result;
  const std::string prompt = (move ? " Move " : " Copy ") + kit::FilePart(current) + " to ? ";
  if (!ChooseDestination(prompt, " Make new directory ? ", true)) return result;
  result |= kTreeChanged;
  SetTarget(kit::AddBackslash(Target()) + kit::FilePart(current));
  result |= kFilesChanged;
  if (move) {
    bool moved = false;
    // With no question about overwriting beforehand, askEach is fixed at true.
    MoveOneTracked(current, Target(), true, moved);
    if (moved) file->RemoveItem(file->Current());
  } else {
    TransferOneFile(kTransferCopy, current, Target(), true);
  }
  file->Redraw();
  return result;
}

}  // namespace

uint8_t CopyMarked() { return Transfer(false); }
uint8_t MoveMarked() { return Transfer(true); }
uint8_t MoveOneFile() { return TransferCurrent(true); }

uint8_t DeleteMarked() {
  uint8_t result = 0;
  FilePaneList* file = FilePane();
  if (!file) return result;
  kit::HideMouse();
  kit::ShowMouse();
  kit::WriteAt(kit::Center("* * *   C  A  U  T  I  O  N   * * *", 80), kit::ScreenHeight(), 1, kCautionAttr);
  bool escaped = false;
  bool yes = Ask(" Auto trash/delete files ? ", escaped);
  common::BlankBottomRows();
  if (escaped) return result;
  const bool askEach = !yes;
  common::FlushKeyboard();
  if (file->MarkedCount() == 0) return result;
  const MarkedFiles marked(*file);
  uint16_t i = NextMarked(*file, 0);
  file->Redraw();
  while (i <= file->ItemCount()) {
    if (EscapePressed()) break;
    file->SetCurrent(i);
    ShowItemInfo();
    std::string name;
    bool deleted = false;
    if (marked.Reach(kit::CutTo(file->FullName(i), kMaxName), "NOT DELETED", name))
      DeleteOneFile(name, askEach, deleted);
    if (deleted) {
      result |= kFilesChanged;
      file->RemoveItem(i);
      --i;
    } else {
      file->SetMarked(i, false);
    }
    i = NextMarked(*file, i);
    file->Redraw();
  }
  ShowItemInfo();
  return result;
}

uint8_t CopyMoveDirectory(bool move) {
  uint8_t result = 0;
  FilePaneList* file = FilePane();
  TreePaneList* tree = TreePane();
  if (!file || !tree) return result;
  BlankBottomRow();
  const std::string dir = tree->CurrentPath();
  const std::string mask = kit::AddBackslash(dir) + Config().FileMask.Get();
  // The file pane itself is turned to the tree's directory, so its former list and marks are lost,
  // and it still shows that directory when the operation ends.
  file->SetMask(kit::CutTo(kit::UpperCase(mask), kMaxName), kAllEntries);
  file->Read();
  file->MarkAll(true);
  if (file->MarkedCount() == 0) return result;
  file->Redraw();
  ShowItemInfo();
  result = move ? MoveMarked() : CopyMarked();
  tree->Redraw();
  return result;
}

uint8_t CopyCurrentFile(uint8_t pane) {
  if (pane == kTreePaneArg) return CopyMoveDirectory(false);
  return TransferCurrent(false);
}

}  // namespace kvn::ovr
