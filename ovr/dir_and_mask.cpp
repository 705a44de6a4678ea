#include "ovr/dir_and_mask.h"

#include <algorithm>
#include <vector>

#include "common/bottom_rows.h"
#include "common/make_dirs.h"
#include "common/prompt_line.h"
#include "kit/dos_services.h"
#include "kit/host_names.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/long_names.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {

constexpr int kNameMaxLen = 64;
constexpr int kNameWidth = 50;
constexpr int kMaskMaxLen = 12;
constexpr size_t kMaxName = 79;
constexpr uint8_t kHintAttr = 0xE0;

std::string LastMask = "*.*";

}  // namespace

std::string DirectoryToMake(std::string_view typed, std::string_view treeDir, bool asTyped) {
  std::string name = kit::Trim(typed);
  while (name.size() > 1 && name.back() == '\\' && name[name.size() - 2] != ':') name.pop_back();
  if (name.empty() || kit::HasWildcards(name)) return {};
  std::string dir;
  if (name.size() >= 2 && name[1] == ':') dir = name;
  else if (name[0] == '\\') dir = std::string(treeDir.substr(0, 2)) + name;
  else dir = kit::AddBackslash(treeDir) + name;
  return asTyped ? dir : kit::UpperCase(dir);
}

bool MakeDirectory() {
  TreePaneList* tree = TreePane();
  if (!tree) return false;
  const int h = kit::ScreenHeight();
  const std::string base = tree->CurrentPath();
  common::BlankBottomRows();
  kit::WriteAt(" In " + kit::CutTo(base, 60) + " or a full path, e.g. C:\\TOOLS\\NEW ", h - 1, 1, kHintAttr);
  std::string typed;
  bool accepted = false;
  if (kit::LongNamesOn(base)) {
    common::PromptLineAsTyped(" Make directory: ", typed, h, 1, kNameMaxLen, kNameWidth, accepted);
  } else {
    common::PromptLine(" Make directory: ", typed, h, 1, kNameMaxLen, kNameWidth, accepted);
  }
  common::BlankBottomRows();
  if (!accepted || kit::Trim(typed).empty()) return false;
  // The drive typed may differ from the tree's.
  const bool hostNames = kit::LongNamesOn(DirectoryToMake(typed, base, true));
  // A path through ".." is the directory it comes to, inside its drive.
  const std::string made = DirectoryToMake(typed, base, hostNames);
  const std::string dir = hostNames ? common::HostDirToShow(made) : common::DirToShow(made);
  if (dir.empty()) {
    EntryFailure(" " + kit::Trim(typed) + " IS NOT A DIRECTORY NAME ! ");
    return false;
  }
  const std::string hostDir = kit::HostSpelling(dir);
  if (hostNames ? hostDir.size() >= pc::kMaxLongPath : dir.size() > kMaxName) {
    EntryFailure(" THE NAME IS LONGER THAN DOS ALLOWS ! ");
    return false;
  }
  if (!kit::DriveValid(kit::UpCase(dir[0]))) {
    EntryFailure(" DRIVE " + dir.substr(0, 2) + " DOES NOT EXIST ! ");
    return false;
  }
  if (hostNames ? common::HostDirExists(hostDir) : common::DirExists(dir)) {
    EntryFailure(" " + kit::CutTo(dir, 60) + " EXISTS ALREADY ! ");
    return false;
  }
  if (hostNames) common::MakeHostDirs(hostDir);
  else common::MakeDirs(dir);
  uint16_t err = pc::DosError();
  if (err == 0 && !(hostNames ? common::HostDirExists(hostDir) : common::DirExists(dir))) {
    // Not there after all, or only not seen: what the look says.
    uint8_t attr = 0;
    err = hostNames ? pc::LongGetFileAttr(hostDir, attr) : pc::GetFileAttr(dir, attr);
    pc::DosError();
    if (err == 0 && !pc::FileAttr(attr).Directory()) err = pc::kAccessDenied;
  }
  if (err != 0) {
    EntryFailure(" UNABLE TO MAKE " + kit::CutTo(dir, 50) + ": " + DosErrorText(err) + " ! ");
    return false;
  }
  // The tree of the drive shown: read again, the bar on the new directory,
  // which the tree names by its 8.3 names.
  std::string inTree = dir;
  if (hostNames) {
    const uint16_t pending = pc::PeekDosError();
    if (pc::LongNameForm(hostDir, pc::NameForm::Short, inTree) != pc::kDosOk) inTree = dir;
    pc::SetDosError(pending);
  }
  if (kit::UpCase(dir[0]) == kit::UpCase(base.empty() ? ' ' : base[0])) {
    tree->Tree().RequestRead();
    tree->ReadIfDue();
    for (uint16_t i = 1; i <= tree->ItemCount(); ++i)
      if (kit::EqualNoCase(tree->Tree().EntryPath(i), inTree)) tree->SetCurrent(i);
    tree->Redraw();
  }
  return true;
}

bool MarkByMask(std::string_view maskText) {
  FilePaneList* file = FilePane();
  const std::string mask = kit::UpperCase(kit::Trim(maskText));
  if (!file || mask.empty() || mask.find_first_of("\\/: ") != std::string::npos) return false;
  if (std::count(mask.begin(), mask.end(), '.') > 1) return false;
  std::vector<uint16_t> matching;
  // Stays true only if no matching file is unmarked. With A.TXT marked and B.TXT not, it turns
  // false and both get marked; the same mask again finds both marked and clears them. The marks
  // are changed in a second loop, once this is known for the whole list.
  bool allMarked = true;
  for (uint16_t i = 1; i <= file->ItemCount(); ++i) {
    const kit::DirEntry e = file->Entry(i);
    if (e.IsDrive() || e.IsDirectory() || !pc::MatchesDosPattern(e.Name(), mask)) continue;
    matching.push_back(i);
    allMarked = allMarked && file->Marked(i);
  }
  for (uint16_t i : matching) file->SetMarked(i, !allMarked);
  file->Redraw();
  return true;
}

void SelectByMask(uint8_t pane) {
  if (pane != kFilePaneArg || !FilePane()) return;
  const int h = kit::ScreenHeight();
  common::BlankBottomRows();
  kit::WriteAt(" Files to mark, e.g. *.TXT (the same mask again unmarks them) ", h - 1, 1, kHintAttr);
  std::string mask = LastMask;
  bool accepted = false;
  common::PromptLine(" Select: ", mask, h, 1, kMaskMaxLen, kMaskMaxLen + 1, accepted);
  common::BlankBottomRows();
  if (!accepted || kit::Trim(mask).empty()) return;
  if (!MarkByMask(mask)) {
    EntryFailure(" " + kit::Trim(mask) + " IS NOT A FILE MASK ! ");
    return;
  }
  // Stored only after MarkByMask took it, so a refused mask is not offered next time.
  LastMask = kit::UpperCase(kit::Trim(mask));
  ShowItemInfo();
}

}  // namespace kvn::ovr
