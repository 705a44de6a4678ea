#include "ovr/view_file.h"

#include "ovr/archive_contents.h"

#include <string>

#include "common/bottom_rows.h"
#include "common/file_info.h"
#include "common/prompt_line.h"
#include "kit/colors.h"
#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/rename_entry.h"
#include "pc/dos/errors.h"
#include "run/program_runner.h"
#include "settings/config_block.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {
constexpr size_t kMaxFullName = 79;

// The file under the file pane's bar; empty for a directory, a drive or
// no entry at all.
std::string CurrentFileEntry() {
  FilePaneList* file = FilePane();
  if (!file || file->Current() == 0) return {};
  kit::DirEntry entry = file->Entry(file->Current());
  if (entry.IsDirectory() || entry.IsDrive()) return {};
  return kit::CutTo(file->CurrentName(), kMaxFullName);
}

// The directory a typed name is taken from: the one the file pane lists.
std::string ListedDirectory() {
  FilePaneList* file = FilePane();
  return file ? kit::AddBackslash(file->Directory()) : std::string();
}
}  // namespace

kit::PageColors FullScreenColors() {
  kit::PageColors c;
  c.text = PairAttr(1);
  c.status = kit::ColorMono(0x70, 0x70);
  c.prompt = kit::ColorMono(0x30, 0x07);
  c.message = kit::ColorMono(0x4E, 0x70);
  c.found = kit::ColorMono(0x4F, 0x70);
  c.block = kit::ColorMono(0x71, 0x70);
  return c;
}

bool ViewFile(std::string_view name) {
  uint16_t err = kit::BrowseFile(name, FullScreenColors());
  if (err == pc::kDosOk) return true;
  EntryFailure(" UNABLE TO VIEW " + kit::FilePart(name) + ": " +
               (err == pc::kNotEnoughMemory ? std::string("NOT ENOUGH MEMORY") : DosErrorText(err)) + " ! ");
  return false;
}

bool IsArchiveFile(std::string_view name) {
  std::string ext = kit::UpperCase(kit::ExtPart(name));
  return ext == "ZIP" || ext == "LZH";
}

void OpenCurrentFile() {
  std::string name = CurrentFileEntry();
  if (name.empty()) return;
  if (IsArchiveFile(name)) {
    ShowArchiveContents(name);
    return;
  }
  // A program runs at once, without the edit prompt.
  const std::string ext = kit::UpperCase(kit::ExtPart(name));
  if (ext == "COM" || ext == "EXE" || ext == "BAT") {
    RunProgram(name, false);
    if (FilePane()) FilePane()->RequestRead();
    return;
  }
  ViewFile(name);
}

void ViewFileOrAsk() {
  // The active pane is the one whose frame is drawn as active.
  std::string name = FilePane() && FilePane()->Active() ? CurrentFileEntry() : std::string();
  if (name.empty()) {
    int h = kit::ScreenHeight();
    common::BlankBottomRows();
    std::string text = ListedDirectory();
    bool accepted = false;
    common::PromptLine(" VIEW FILE: ", text, h, 1, int(kMaxFullName), 60, accepted);
    common::BlankBottomRows();
    if (!accepted || text.empty()) return;
    std::string full;
    name = kit::FullPathName(text, full) ? full : text;
    if (!kit::FileExists(name)) {
      EntryFailure(" " + kit::CutTo(name, 60) + " IS NOT A FILE ! ");
      return;
    }
  }
  ViewFile(name);
}

}  // namespace kvn::ovr
