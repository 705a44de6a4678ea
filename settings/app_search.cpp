#include "settings/app_search.h"

#include "common/prompt_line.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "settings/config_block.h"
#include "settings/config_dialog.h"
#include "settings/file_pane_lines.h"
#include "settings/panes.h"

namespace kvn {

namespace {
constexpr uint32_t kBrowserBufferBytes = 20609;  // 936 entries of 22 bytes
constexpr size_t kMaxFullName = 79;

std::string CutComponent(std::string_view part) {
  // The first dot splits the part. Without one, `dot` is npos and the minimum is 8.
  // "LONGNAME.EXEC" becomes "LONGNAME.EXE", and "." and ".." come through unchanged.
  size_t dot = part.find('.');
  std::string name(part.substr(0, std::min<size_t>(dot, 8)));
  if (dot == std::string_view::npos) return name;
  return name + "." + std::string(part.substr(dot + 1, 3));
}

// The bottom row's " DOES NOT EXIST !" message for `path`; true when the
// user pressed Esc to skip.
bool ReportMissing(const std::string& path) {
  const int rows = kit::ScreenHeight();
  kit::FillCells(rows - 1, 1, kit::ScreenWidth(), ' ', 0x07);
  kit::WriteAt(path, rows - 1, 1, 0x07);
  // The explicit length 2 keeps the leading NUL, at which a plain C string would end. The two
  // bytes show as a blank and an up-pointing triangle.
  kit::WriteAt(std::string("\0\x1E", 2) + " DOES NOT EXIST !  press any key... <ESC TO SKIP> ", rows, 1, 0x4E);
  uint16_t key = kit::ReadKeyOnly();
  kit::FillCells(rows, 1, kit::ScreenWidth(), ' ', 0x07);
  return (key & 0xFF) == 0x1B;
}
}  // namespace

std::string ProgramPathOf(const std::string& command) {
  std::string word = FirstWord(command, 1);
  std::string single;
  for (size_t i = 0; i < word.size(); ++i) {
    bool doubled = word[i] == '\\' && i > 0 && word[i - 1] == '\\' && !(i >= 2 && word[i - 2] == ':');
    if (!doubled) single += word[i];
  }
  std::string out;
  size_t at = 0;
  while (at <= single.size()) {
    size_t cut = single.find_first_of("\\:", at);
    std::string_view part =
        std::string_view(single).substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    out += CutComponent(part);
    if (cut == std::string::npos) break;
    out += single[cut];
    at = cut + 1;
  }
  return out;
}

bool ProgramFilter(const kit::DirEntry& entry, bool atRoot) {
  const std::string name = entry.Name();
  if (entry.IsDrive()) return false;
  if (name == ".") return true;
  if (entry.attr.Volume()) return true;
  // Tested before the directory check, which would show ".." at a root too.
  if (name == "..") return atRoot;
  if (entry.IsDirectory()) return false;
  const std::string ext = kit::UpperCase(kit::ExtPart(name));
  return ext != "COM" && ext != "EXE" && ext != "BAT";
}

bool EditAppEntry(std::string& command, std::string& name, uint16_t index) {
  const int rows = kit::ScreenHeight();
  for (;;) {
    bool accepted = false;
    common::PromptLine(" #" + std::to_string(index) + " ie: C:\\DOS\\EDIT.COM   Command line-> ", command, rows - 1, 1,
                       80, 39, accepted);
    const std::string program = ProgramPathOf(command);
    kit::WriteAt(command, rows - 1, 1, 0x07);
    if (!accepted) return false;
    // An empty line has no program to look for and is accepted; the title is then asked for as
    // usual.
    if (program.empty() || kit::FileExists(program)) break;
    if (ReportMissing(program)) {
      if (kit::Trim(command).empty()) name.clear();
      kit::WriteAt(name, index + 2, 27, 0x07);
      return false;
    }
  }
  // Done before the title is asked for, so a cancel there returns false with the command already
  // changed and padded.
  command = kit::PadRight(command, 80);
  bool accepted = false;
  common::PromptLine(" MENU Item Name-> ", name, rows, 1, 20, 20, accepted);
  if (!accepted) return false;
  name = kit::PadRight(name, 20);
  return true;
}

bool AppSearchWindow(std::string& command, std::string& name, uint16_t index) {
  kit::HideMouse();
  bool picked = false;
  {
    kit::DirList browser;
    const int w = kit::ScreenWidth(), h = kit::ScreenHeight();
    if (browser.Init({3, 16, 78, h - 3}, Config().Colors, kit::winopt::kFramed | kit::winopt::kSaveUnder,
                     kBrowserBufferBytes, kit::Arrangement::MultiColumn, kBriefLineWidth) != 0) {
      kit::ShowMouse();
      return false;
    }
    browser.AddHeader(" Application Search Window ", kit::HeaderPlace::TopCenter);
    browser.SetLineFormat(
        [](const kit::DirEntry& entry, uint8_t& isDirLike, std::string& text) {
          std::string stored = entry.Name();
          FileLineEntry line{entry.attr.bits, entry.time, entry.size, stored};
          BriefFileLine(line, Main().UpperCaseNames, isDirLike, text);
        },
        kBriefLineWidth);
    browser.SetSort(kit::DirSort::DrivesDirsFilesByName);
    browser.SetFilter([&browser](const kit::DirEntry& entry) {
      const std::string dir = browser.Directory();
      return ProgramFilter(entry, dir.size() <= 3 && dir.size() >= 2 && dir[1] == ':');
    });
    browser.SetSearch(true);
    browser.SetErrorRoutine([](uint16_t, std::string_view message) {
      PaneErrorHandler(message);
      return false;
    });
    browser.SetPosLimits({1, 3, w, h - 2});
    std::string here;
    kit::FullPathName(".", here);
    browser.SetMask(kit::AddBackslash(here) + "*.*", pc::FileAttr::kAnyFile);
    kit::ShowMouse();
    for (;;) {
      uint16_t code = browser.Process();
      if (code == kit::cmd::kSelect) {
        command = kit::CutTo(browser.CurrentName(), kMaxFullName);
        picked = true;
        break;
      }
      if (code == kit::cmd::kQuit) break;
      if (code == kit::cmd::kMouseCommand) browser.EvaluateMouse();
    }
    browser.Erase();
  }
  if (index == kPickOnly) return picked;
  return EditAppEntry(command, name, index);
}

void PickProgram(std::string& program) {
  // Works on a copy, so a cancel leaves `program` alone. The title is a dummy, since kPickOnly
  // returns before a name is used.
  std::string command = program, title;
  if (AppSearchWindow(command, title, kPickOnly)) program = command;
}

void UseSearchWindowAsProgramPicker() { SetProgramPicker(PickProgram); }

}  // namespace kvn
