#include "run/app_menu.h"

#include <cstring>

#include "common/ask_yes_no.h"
#include "common/prompt_line.h"
#include "core/command_registry.h"
#include "core/overlaid.h"
#include "kit/dos_error_words.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/errors.h"
#include "pc/dos/file_identity.h"
#include "pc/dos/files.h"
#include "pc/dos/replace_file.h"
#include "pc/video/video.h"
#include "run/program_runner.h"
#include "settings/app_search.h"
#include "settings/config_block.h"

namespace kvn {

namespace {

// The commands the menu answers to (the shared pick-list keys).
constexpr uint16_t kStoreList = command::kSelectByMask;
constexpr uint16_t kRetrieveList = command::kRename;
constexpr uint16_t kCopyEntry = command::kCopy;
constexpr uint16_t kDosShell = command::kDosShell;
constexpr uint16_t kBrowseEntry = command::kBrowse;
constexpr uint16_t kEditEntry = command::kEditToo;
constexpr uint16_t kSystemInfo = command::kSystemInfo;

constexpr std::string_view kListPrompt = " ie: C:\\KVNDIR\\APPS.LST ";

void BlankRow(int row) { kit::FillCells(row, 1, kit::ScreenWidth(), ' ', 0x07); }

// The prompt starts from the name used last, and whatever comes back is stored again, so the next
// store or retrieve offers it. The hint takes the row above the bottom one and the prompt the
// bottom row itself.
void AskListName(std::string_view hint, std::string& name) {
  const int rows = kit::ScreenHeight();
  BlankRow(rows - 1);  // no piece of the window's frame stays beside the hint
  kit::WriteAt(hint, rows - 1, 1, 0x07);
  name = Config().AppListFile.Get();
  bool accepted = false;
  common::PromptLine(kListPrompt, name, rows, 1, 80, 39, accepted);
  Config().AppListFile.Set(name);
  BlankRow(rows - 1);
}

// The store or the retrieve failed: said on the bottom row until a key comes.
void ReportFailure(const std::string& what, const std::string& name) {
  const int rows = kit::ScreenHeight();
  BlankRow(rows);
  kit::WriteAt(what + name, rows, 1, 0x4E);
  kit::ReadKeyOrButton();
  // Waiting for the release and emptying the mouse queue keep the click that ended the message
  // from being taken as a choice in the menu.
  kit::WaitForButtonRelease();
  kit::FlushMouseQueue();
  BlankRow(rows);
}

// The list goes into a new file beside the old one, reaches the disk, and
// only then takes the name, replacing only the file the user agreed to
// overwrite (`agreed`): a failure leaves the old list whole. 0, or the DOS
// error.
uint16_t WriteListFile(const std::string& name, const pc::HostFileId& agreed) {
  const std::string bytes = AppListBytes();
  std::string temp;
  uint16_t handle = 0;
  if (uint16_t error = pc::CreateTempFile(kit::DirPart(name), 0, temp, handle)) return error;
  uint32_t done = 0;
  uint16_t error = pc::WriteFile(handle, bytes.data(), uint32_t(bytes.size()), done);
  if (error == pc::kDosOk && done != bytes.size()) error = pc::kDiskFull;
  if (error == pc::kDosOk) error = pc::CommitFile(handle);
  uint16_t closed = pc::CloseFile(handle);
  if (error == pc::kDosOk) error = closed;
  if (error == pc::kDosOk) error = pc::ReplaceFile(temp, name, {.agreed = agreed, .sync = pc::ReplaceHow::Sync::Never});
  if (error != pc::kDosOk) pc::DiscardTempFile(temp);
  return error;
}

class AppList : public kit::PickList {
 protected:
  // The title is fetched from the settings at each call, so the text follows an edit, a copy or a
  // retrieve without the list being filled again.
  uint8_t ItemString(uint16_t item, kit::ItemPart, std::string& text) override {
    AppItemText(item, text);
    text = kit::PadRight(" " + text, ItemWidth());
    return kit::itemflag::kNormal;
  }
};

// Copy: the user moves the bar to the target and presses Enter.
void CopyEntry(AppList& list) {
  // The number, command and title are taken before the list runs again, because moving the bar
  // changes what Current() gives.
  const uint16_t from = list.Current();
  const std::string command = Config().App(from).AppCommand.Get();
  const std::string title = Config().App(from).AppName.Get();
  const int rows = kit::ScreenHeight();
  kit::WriteAt("Copy " + title + " to? (Select & Press Enter, ESC to abort) ", rows, 1, PairColorByte(kTitlePair));
  uint16_t code = list.Process();
  BlankRow(rows);
  // Any code but select drops the copy. That includes the main loop's command codes, which are not
  // acted on here.
  if (code != kit::cmd::kSelect) return;
  AppEntry& to = Config().App(list.Current());
  to.AppCommand.Set(command);
  to.AppName.Set(title);
}

void EditEntry(uint16_t k, bool browse) {
  AppEntry& entry = Config().App(k);
  std::string command = entry.AppCommand.Get(), name = entry.AppName.Get();
  // Both windows work on local copies, and the entry changes only when the one that was opened
  // returns true.
  if (browse ? AppSearchWindow(command, name, k) : EditAppEntry(command, name, k)) {
    entry.AppCommand.Set(command);
    entry.AppName.Set(name);
  }
  const int rows = kit::ScreenHeight();
  kit::FillCells(rows - 1, 1, 2 * kit::ScreenWidth(), ' ', 0x07);
}

}  // namespace

// A number outside the list leaves `text` as the caller passed it.
void AppItemText(uint16_t item, std::string& text) {
  if (item >= 1 && item <= kAppEntries) text = Config().App(item).AppName.Get();
}

std::string AppListBytes() {
  std::string bytes;
  bytes.reserve(kAppListBytes);
  for (int k = 1; k <= kAppEntries; ++k) {
    // Padding first and cutting second gives exactly the field width for short and long values
    // alike. Each entry is therefore 110 bytes: entry 2 starts at offset 110 and entry 20 at 2090.
    bytes += kit::PadRight(Config().App(k).AppCommand.Get(), kAppCommandWidth).substr(0, kAppCommandWidth);
    bytes += kit::PadRight(Config().App(k).AppName.Get(), kAppNameWidth).substr(0, kAppNameWidth);
  }
  return bytes;
}

void TakeAppList(std::string_view bytes) {
  size_t at = 0;
  bool stopped = false;
  auto field = [&](size_t width) {
    std::string out;
    while (!stopped && out.size() < width && at < bytes.size()) {
      char c = bytes[at];
      if (c == '\r') {
        stopped = true;  // reading never passes a carriage return
        break;
      }
      if (c == 0x1A) break;
      out += c;
      ++at;
    }
    return out;
  };
  for (int k = 1; k <= kAppEntries; ++k) {
    std::string command = field(kAppCommandWidth);
    std::string name = field(kAppNameWidth);
    Config().App(k).AppCommand.Set(command);
    Config().App(k).AppName.Set(name);
  }
}

void SaveAppList() {
  std::string name;
  AskListName(" Name of file to store current list of applications.", name);
  if (name.empty()) return;
  // The file the question is about is the only one the store replaces; one
  // that cannot be looked at is not written over.
  pc::HostFileId agreed;
  const uint16_t looked = pc::GetHostFileId(name, agreed);
  pc::DosError();
  if (looked != pc::kDosOk && looked != pc::kFileNotFound) {
    ReportFailure(" Unable to write ", name + ": " + kit::DosErrorWords(looked) + " ");
    return;
  }
  if (looked != pc::kDosOk) agreed = pc::kNoHostFile;
  if (kit::FileExists(name)) {
    bool escaped = false;
    if (!common::AskYesNo(escaped, " Overwrite " + name + " ?")) return;
  }
  if (uint16_t error = WriteListFile(name, agreed)) {
    pc::DosError();
    ReportFailure(" Unable to write ", name + ": " + kit::DosErrorWords(error) + " ");
  }
}

void RetrieveAppList() {
  std::string name;
  AskListName(" Name of file to retrieve list of applications.", name);
  // A name that names no list file is said, as a store that fails is; the
  // entries stay as they were.
  if (kit::Trim(name).empty()) return;
  uint16_t handle = 0;
  if (!kit::FileExists(name) || pc::OpenFile(name, pc::kOpenRead, handle) != pc::kDosOk) {
    pc::DosError();
    ReportFailure(" Unable to read ", name);
    return;
  }
  // Only the first 2200 bytes can matter; a longer file is read no further.
  std::string bytes(kAppListBytes, '\0');
  uint32_t done = 0;
  if (pc::ReadFile(handle, bytes.data(), kAppListBytes, done) != pc::kDosOk) done = 0;
  pc::CloseFile(handle);
  pc::DosError();
  // Without this cut, the zero bytes the buffer was filled with would be taken as field text after
  // a short file.
  bytes.resize(done);
  TakeAppList(bytes);
}

void ShowAppMenu() {
  const int rows = kit::ScreenHeight();
  kit::HideMouse();
  kit::SavedArea screen;
  const bool saved = screen.Save(1, 1, 80, rows);
  kit::ShowMouse();
  if (!saved) return;

  AppList list;
  list.Init(kit::PickList::FrameAround({19, 3, 62, rows - 2}), Config().Colors, kit::winopt::kFramed, 22, kAppEntries);
  list.AddHeader(" User Applications ", kit::HeaderPlace::TopCenter);
  list.AddHeader(" F2-Edit   F5-Dos   F7-Browse ", kit::HeaderPlace::BottomCenter);
  list.AddHeaderAt("S-Save Apps   R-Retrieve Apps   C-Copy", -17, -1, 80, PairAttr(kTitlePair));
  for (;;) {
    uint16_t code = list.Process();
    const uint16_t k = list.Current();
    if (code == kit::cmd::kQuit) break;
    switch (code) {
      case kit::cmd::kSelect: RunProgram(Config().App(k).AppCommand.Get(), false); break;
      case kEditEntry:
        BlankRow(rows);
        EditEntry(k, false);
        break;
      case kBrowseEntry:
        BlankRow(rows);
        EditEntry(k, true);
        break;
      case kDosShell: RunProgram("COMMAND.COM", false); break;
      case kStoreList: SaveAppList(); break;
      case kRetrieveList: RetrieveAppList(); break;
      case kCopyEntry: CopyEntry(list); break;
      case kSystemInfo: ShowSystemInfo(); break;
      default: break;
    }
  }
  list.Erase();
  screen.Restore();
}

}  // namespace kvn
