#include "settings/info_panel.h"

#include <algorithm>
#include <string>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "kit/colors.h"
#include "kit/command_table.h"
#include "kit/dos_services.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/disk.h"
#include "pc/dos/errors.h"
#include "pc/dos/find.h"
#include "pc/machine/memory.h"
#include "settings/config_block.h"
#include "settings/host_strip.h"
#include "settings/info_panel_rows.h"
#include "settings/panes.h"

namespace kvn {
namespace {

constexpr uint8_t kPlainAttr = 0x07;
constexpr uint8_t kHintAttr = 0xE0;
// Every entry but the volume label.
constexpr uint8_t kDescribeMask = pc::FileAttr::kAnyFile & ~pc::FileAttr::kVolume;

uint8_t TitleColorByte() { return PairColorByte(kTitlePair); }

uint64_t DiskFigure(int64_t bytes) {
  // An unreadable drive gives -1; it shows as 0 rather than as a huge
  // number.
  return bytes < 0 ? 0 : uint64_t(bytes);
}

void ReadVolumeLabel() {
  std::string label;
  if (kit::ReadVolumeLabel(Main().CurrentDrive, label) != 0) label = "NO VOLUME";
  VolumeLabel() = label;
}

void WriteDriveRow() {
  char drive = Main().CurrentDrive;
  uint8_t number = uint8_t(drive - 0x40);
  // DOS answers an unreadable drive's figures with -1 and no error; an
  // error left here would stop the next look from making the listed
  // directory current.
  uint16_t pending = pc::PeekDosError();
  DriveRowData data{.keyModeLabel = Config().KeyModeLabel.View(),
                    .drive = drive,
                    .volumeLabel = VolumeLabel(),
                    .diskSize = DiskFigure(pc::DiskSize(number)),
                    .diskFree = DiskFigure(pc::DiskFree(number)),
                    .freeMemory = pc::MemAvail()};
  pc::SetDosError(pending);
  kit::WriteAt(DriveRowText(data), 1, 1, PairAttr(kHotSpotPair));
}

void WriteMarkedPart() {
  FilePaneList* files = FilePane();
  if (files && files->MarkedCount() > 0) {
    kit::WriteAt(MarkedTotalText(files->MarkedTotal()), 2, kMarkedTotalCol, PairAttr(kHotSpotPair));
  } else {
    kit::FillCells(2, 1, kUnmarkedBlanks, ' ', PairAttr(kTitlePair));
  }
}

void WriteListTotal(uint8_t attr) {
  FilePaneList* files = FilePane();
  kit::WriteAt(ListTotalText(files ? files->ListedTotal() : 0), 2, kListTotalCol, attr);
}

void WriteBanner() {
  kit::WriteAt(kit::CutTo(Config().Banner.View(), kBannerWidth), 2, kBannerCol, PairAttr(kTitlePair));
}

void BlankBottomRows() { kit::FillCells(kit::ScreenHeight() - 1, 1, 2 * kit::ScreenWidth(), ' ', kPlainAttr); }

// What DOS's "C:" and "C:\DOS" make current: the drive and its directory.
void MakeCurrent(const std::string& directory) {
  if (directory.size() < 2 || directory[1] != ':') return;
  kit::SelectDrive(kit::UpCase(directory[0]));
  pc::ChangeDir(directory);
}

void DescribeCurrentFile() {
  FilePaneList* files = FilePane();
  if (!files || files->ItemCount() == 0) {
    ClearHostName();
    return;
  }
  std::string fullName = files->CurrentName();
  int height = kit::ScreenHeight(), width = kit::ScreenWidth();
  pc::SearchRec found;
  // Our own look-up must not leave a pending error for the next caller.
  uint16_t pending = pc::PeekDosError();
  uint16_t error = pc::FindFirst(fullName, kDescribeMask, found);
  pc::FindClose(found);
  pc::SetDosError(pending);
  ShowHostNameOf(fullName, error == 0);
  if (error != 0) {
    kit::WriteAt(" " + fullName + " ", height, 1, PairAttr(kTitlePair));
    return;
  }
  switch (KindOfEntry(found.attr)) {
    case EntryKind::Directory:
      kit::WriteAt(EntryDescriptionText(found, width), height, 1, PairAttr(kDirectoryInfoPair));
      break;
    case EntryKind::File: kit::WriteAt(EntryDescriptionText(found, width), height, 1, kPlainAttr); break;
    case EntryKind::Other: break;
  }
}

}  // namespace

std::string& VolumeLabel() {
  static std::string label = "NO VOLUME";
  return label;
}

void ShowItemInfo() {
  kit::SetBlink(false);
  FilePaneList* files = FilePane();
  if (pc::DosError() == 0 && files) {
    std::string directory = files->Directory();
    if (directory.size() >= 2 && directory[1] == ':') {
      MakeCurrent(directory);
      Main().CurrentDrive = kit::UpCase(directory[0]);
    }
  }
  ReadVolumeLabel();
  WriteMarkedPart();
  WriteDriveRow();
  WriteListTotal(TitleColorByte());
  WriteBanner();
  const bool upper = pc::ShiftFlags() & pc::shift::kCapsLock;
  if (upper != Main().UpperCaseNames) {
    Main().UpperCaseNames = upper;
    // The lines were drawn in the old case just before this look at Caps
    // Lock: the move that shows the change is this one, not the next.
    if (files && files->OnScreen()) files->Redraw();
  }
  BlankBottomRows();
  DescribeCurrentFile();
}

void ShowTreeInfo() {
  kit::SetBlink(false);
  MakeCurrent(std::string(1, Main().CurrentDrive) + ":\\");
  BlankBottomRows();
  ReadVolumeLabel();
  WriteDriveRow();
  kit::FillCells(2, 1, 80, ' ', PairAttr(kTitlePair));
  WriteBanner();
  if (TreePaneList* tree = TreePane()) {
    const std::string notice = tree->Tree().Full() ? TreeFullHint() : std::string();
    // The path gives way to the hint only when both do not fit.
    size_t room = notice.empty() ? 79 : size_t(std::max(0, kit::ScreenWidth() - int(notice.size()) - 1));
    kit::WriteAt(kit::CutTo(tree->CurrentPath(), std::min<size_t>(room, 79)), kit::ScreenHeight(), 1,
                 PairAttr(kTitlePair));
    if (!notice.empty())
      kit::WriteAt(notice, kit::ScreenHeight(), kit::ScreenWidth() - int(notice.size()) + 1, kHintAttr);
    ShowHostNameOf(tree->CurrentPath(), true);
  } else {
    ClearHostName();
  }
}

std::string TreeFullHint() {
  const uint16_t key = kit::Commands(kit::TableKind::PickList).KeyOf(command::kDirectoryCapacity);
  const std::string name = key ? KeyName(key) : std::string();
  if (name.empty()) return " Tree full ";
  return " Tree full: " + name + " sets the capacity ";
}

void ShowMarkedTotals() {
  WriteMarkedPart();
  WriteDriveRow();
  WriteListTotal(PairAttr(kHotSpotPair));
  WriteBanner();
}

}  // namespace kvn
