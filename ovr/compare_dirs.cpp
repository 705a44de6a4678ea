// The menu's directory compare.
#include <string>

#include "common/prompt_line.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/bottom_rows.h"
#include "ovr/open_commands.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "settings/config_block.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {
// DOS leaves hidden and system files out of a search unless their bits are given.
constexpr uint8_t kHiddenSystem = pc::FileAttr::kHidden | pc::FileAttr::kSystem;

bool IsDirectory(const std::string& path) {
  // A root is a directory whenever its drive answers.
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') {
    pc::SearchRec rec;
    const uint16_t e = pc::FindFirst(path + "*.*", kHiddenSystem | pc::FileAttr::kDirectory, rec);
    pc::FindClose(rec);
    // 18 is the DOS error for no more files: the drive answered, but nothing in its root matched.
    return e == 0 || e == 18;
  }
  pc::SearchRec rec;
  const uint16_t e = pc::FindFirst(path, kHiddenSystem | pc::FileAttr::kDirectory, rec);
  pc::FindClose(rec);
  // The search finds plain files of that name too, so the attribute decides.
  return e == 0 && (rec.attr & pc::FileAttr::kDirectory);
}
}  // namespace

// Marks the files of the file pane that the other directory lacks or holds
// with another size or time; the marks made before stay.
void CompareDirectories(uint8_t) {
  FilePaneList* file = FilePane();
  if (!file) return;
  std::string other;
  bool accepted = false;
  BlankBottomRows();
  ShowHint(" Compare the files listed with those of another directory, ie. D:\\BACKUP ");
  common::PromptLine(" Compare with: ", other, kit::ScreenHeight(), 1, 79, 64, accepted);
  BlankBottomRows();
  other = kit::Trim(other);
  if (!accepted || other.empty()) return;
  if (other.size() == 2 && other[1] == ':') other += '\\';
  if (other.size() > 3 && other.back() == '\\') other.pop_back();
  if (!IsDirectory(other)) {
    TellAndWait(" " + kit::CutTo(other, 50) + " is no directory. press any key... ");
    return;
  }
  if (kit::EqualNoCase(other, file->Directory())) {
    TellAndWait(" That is the directory listed. press any key... ");
    return;
  }
  int marked = 0;
  for (uint16_t item = 1; item <= file->ItemCount(); ++item) {
    const kit::DirEntry entry = file->Entry(item);
    if (entry.IsDrive() || entry.IsDirectory()) continue;
    pc::SearchRec rec;
    const std::string name = kit::FilePart(file->FullName(item));
    // The directory bit is not given, so a directory of the same name does not count as the file.
    const uint16_t e = pc::FindFirst(kit::AddBackslash(other) + name, kHiddenSystem, rec);
    pc::FindClose(rec);
    // A failed search counts as different, whatever the error. Size and packed time must match
    // exactly; the contents are not read.
    const bool same = e == 0 && rec.size == entry.size && rec.time == entry.time.packed;
    // Only marks newly set are counted, so the message can tell fewer files than the marked totals
    // show.
    if (!same && !file->Marked(item) && file->SetMarked(item, true)) ++marked;
  }
  file->Redraw();
  ShowMarkedTotals();
  kit::WriteAt(" " + std::to_string(marked) + (marked == 1 ? " file" : " files") + " missing or different in " +
                   kit::CutTo(other, 40) + " marked ",
               kit::ScreenHeight(), 1, PairAttr(3));
}

}  // namespace kvn::ovr
