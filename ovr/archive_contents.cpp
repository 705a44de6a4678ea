#include "ovr/archive_contents.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/browser.h"
#include "kit/environment.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/view_file.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "programs/archivers/dos_io.h"
#include "settings/config_block.h"

namespace kvn::ovr {

using pc::archivers::ArchiveMember;

namespace {

constexpr uint8_t kErrorAttr = 0x4E;
constexpr int kNameWidth = 20;

// A member's name in the screen's code page (a name in UTF-8 turned into
// CP437); control bytes are shown as "?", so no name moves the screen.
std::string Printable(std::string_view name) { return pc::archivers::Shown(name); }

// The percentage saved, rounded down: 1000 bytes packed to 250 give 75. A member that did not
// shrink gives 0, because the unsigned size - packed would wrap.
int Ratio(uint64_t size, uint64_t packed) {
  if (size == 0) return 0;
  if (packed >= size) return 0;
  return int((size - packed) * 100 / size);
}

std::string Number(uint64_t n) { return kit::PadLeft(pc::archivers::WithSeparators(n), 12); }

// Takes over the bottom row until a key or button, then leaves it blank rather than restoring it.
// The text is cut to the screen width so it stays on that row.
void ShowError(std::string_view text) {
  const int h = kit::ScreenHeight(), w = kit::ScreenWidth();
  kit::FillCells(h, 1, w, ' ', 0x07);
  kit::WriteAt(kit::CutTo(" " + std::string(text) + "  press a key ", size_t(w)), h, 1, kErrorAttr);
  kit::ReadKeyOrButton();
  kit::WaitForButtonRelease();
  kit::FillCells(h, 1, w, ' ', 0x07);
}

// A list of lines: the heading and the members. A pick list numbers its
// items in 16 bits, so an archive of more members than that is shown
// through a slice of its lines that moves with the bar: when the bar comes
// to the slice's first or last item and lines lie beyond, the slice moves
// on and the bar stays on its line. A jump of more than a page there (End,
// Home, the slider at an end) goes on to the first or last line of all.
class LinesWindow : public kit::PickList {
 public:
  static constexpr size_t kMostItems = 65535;

  explicit LinesWindow(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void Open(std::string_view title, std::string_view bottom) {
    const int w = kit::ScreenWidth(), h = kit::ScreenHeight();
    const int rows = std::clamp(int(lines_.size()), 1, std::max(1, h - 8));
    const int y1 = std::max(3, (h - rows - 2) / 2 + 1);
    Init({2, y1, w - 1, y1 + rows + 1}, Config().Colors, kit::winopt::kFramed | kit::winopt::kSaveUnder, w - 4,
         uint16_t(std::min(lines_.size(), kMostItems)));
    AddHeader(title, kit::HeaderPlace::TopCenter);
    if (!bottom.empty()) AddHeader(bottom, kit::HeaderPlace::BottomCenter);
    SetChangeHandler([this] { FollowBar(); });
  }
  // The line under the bar, counted from 0 over all lines.
  size_t Line() const { return base_ + Current() - 1; }
  void SetLine(size_t line) {
    line = std::min(line, lines_.size() - 1);
    if (line < base_ || line >= base_ + ItemCount()) base_ = std::min(line, lines_.size() - ItemCount());
    SetCurrent(uint16_t(line - base_ + 1));
    last_ = Current();
  }
  // Process until Enter (true) or Esc, the right button, a click outside.
  bool Run() {
    for (;;) {
      uint16_t command = Process();
      if (command == kit::cmd::kSelect) return true;
      if (command == kit::cmd::kQuit) return false;
      if (command == kit::cmd::kMouseCommand) {
        if (PlaceOf(kit::MouseCol(), kit::MouseRow()) != kit::Window::Place::Frame) {
          kit::WaitForButtonRelease();
          return false;
        }
        EvaluateMouse();
      }
    }
  }

 protected:
  uint8_t ItemString(uint16_t item, kit::ItemPart, std::string& text) override {
    const size_t line = base_ + item - 1;
    text = item >= 1 && line < lines_.size() ? lines_[line] : "";
    return kit::itemflag::kNormal;
  }

 private:
  void FollowBar() {
    const uint16_t from = last_, at = Current();
    last_ = at;
    const bool atEnd = at == ItemCount() && base_ + ItemCount() < lines_.size();
    const bool atStart = at == 1 && base_ > 0;
    if (!atEnd && !atStart) return;
    const size_t line = Line();
    const bool jump = std::abs(int(at) - int(from)) > VisiblePage();
    size_t base = base_;
    if (atEnd)
      base = jump ? lines_.size() - ItemCount() : std::min(lines_.size() - ItemCount(), line - ItemCount() / 2);
    if (atStart) base = jump ? 0 : line - std::min(line, size_t(ItemCount() / 2));
    const size_t target = jump ? (atEnd ? lines_.size() - 1 : 0) : line;
    // The rows in view stay where they are on the screen: the first one
    // shown before keeps its row, then the bar goes to its line.
    const size_t firstShown = base_ + FirstShown() - 1;
    base_ = base;
    if (!jump && firstShown >= base_) {
      // A bar above the view brings that line to the top row.
      SetCurrent(ItemCount());
      SetCurrent(uint16_t(firstShown - base_ + 1));
    }
    SetCurrent(uint16_t(target - base_ + 1));
    last_ = Current();
    Redraw();
  }
  int VisiblePage() const { return std::max(1, Interior().Height()); }

  std::vector<std::string> lines_;
  size_t base_ = 0;    // the line of item 1
  uint16_t last_ = 0;  // the item under the bar as the handler last saw it
};

// The view files: ~KVV and four hex digits, .$$$, in the folders below.
constexpr std::string_view kViewPrefix = "~KVV";
constexpr std::string_view kViewExt = ".$$$";

// Where a member is unpacked to be shown, in this order: TEMP, TMP, the
// folder of the program's own file. Never the archive's folder: a program
// killed while it shows the member leaves the file where the next start
// finds it and removes it.
std::vector<std::string> ViewFolders() {
  kit::EnvRec env = kit::CurrentEnvironment();
  std::vector<std::string> dirs;
  for (const char* var : {"TEMP", "TMP"}) {
    std::string dir = kit::Trim(kit::GetEnvVar(env, var));
    if (!dir.empty()) dirs.push_back(dir);
  }
  // Only a full name says where the program's file is.
  const std::string program = kit::EnvProgramName(env);
  if (program.size() > 3 && program[1] == ':' && program[2] == '\\') dirs.push_back(kit::DirPart(program));
  return dirs;
}

bool IsViewFileName(std::string_view name) {
  if (name.size() != kViewPrefix.size() + 4 + kViewExt.size()) return false;
  if (!kit::EqualNoCase(name.substr(0, kViewPrefix.size()), kViewPrefix)) return false;
  if (name.substr(kViewPrefix.size() + 4) != kViewExt) return false;
  for (char c : name.substr(kViewPrefix.size(), 4))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// A new view file in the first of the folders that takes one.
bool CreateViewFile(std::string& name) {
  static uint16_t next = 0;
  for (const std::string& dir : ViewFolders()) {
    for (int tries = 0; tries < 0x10000; ++tries) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", unsigned(next++));
      const std::string candidate = kit::AddBackslash(dir) + std::string(kViewPrefix) + hex + std::string(kViewExt);
      uint16_t handle = 0;
      const uint16_t err = pc::CreateNewFile(candidate, 0, handle);
      pc::DosError();
      if (err == pc::kDosOk) {
        pc::CloseFile(handle);
        name = candidate;
        return true;
      }
      if (err != pc::kFileExists) break;  // the folder takes none: the next one
    }
  }
  return false;
}

// A member is unpacked into a view file and shown in the browser; the file
// goes afterwards.
void ShowMember(const std::string& archive, size_t index, const ArchiveMember& m) {
  std::string temp;
  if (!CreateViewFile(temp)) {
    ShowError(Printable(m.name) + ": no place for a temporary file (set TEMP)");
    return;
  }
  std::string error = pc::archivers::ExtractMember(archive, index, temp);
  if (error.empty()) {
    uint16_t err = kit::BrowseFile(temp, FullScreenColors(), kit::FilePart(archive) + ":" + Printable(m.name));
    if (err != 0) error = "cannot be shown (DOS error " + std::to_string(err) + ")";
  }
  pc::DeleteFile(temp);
  pc::DosError();
  if (!error.empty()) ShowError(Printable(m.name) + ": " + error);
}

}  // namespace

void RemoveLeftoverViews() {
  for (const std::string& dir : ViewFolders()) {
    pc::SearchRec rec;
    const std::string folder = kit::AddBackslash(dir);
    std::vector<std::string> found;
    for (uint16_t err = pc::FindFirst(folder + std::string(kViewPrefix) + "????" + std::string(kViewExt), 0, rec);
         err == pc::kDosOk; err = pc::FindNext(rec))
      if (IsViewFileName(rec.name)) found.push_back(folder + rec.name);
    pc::FindClose(rec);
    for (const std::string& name : found) pc::DeleteFile(name);
    pc::DosError();
  }
}

std::string ColumnsLine() {
  return " " + kit::PadRight("Name", kNameWidth) + "        Size      Packed Ratio Method   Date     Time";
}

std::string MemberLine(const ArchiveMember& m) {
  pc::DosStamp s(m.stamp);
  char when[32];
  std::snprintf(when, sizeof when, "%02u-%02u-%02u %02u:%02u", s.month(), s.day(), s.year() % 100, s.hour(),
                s.minute());
  std::string name = Printable(m.name);
  if (name.size() > size_t(kNameWidth)) name = "..." + name.substr(name.size() - (kNameWidth - 3));
  char ratio[8];
  std::snprintf(ratio, sizeof ratio, "%4d%%", Ratio(m.size, m.packed));
  return " " + kit::PadRight(name, kNameWidth) + Number(m.size) + Number(m.packed) + ratio + " " +
         kit::PadRight(m.method, 8) + " " + when;
}

// The ratio comes from the sums, not from averaging the members: 1000 to 500 and 9000 to 900 give
// 86%, not 70%. Directories count neither as files nor in the sizes.
std::string TotalsLine(const std::vector<ArchiveMember>& members) {
  uint64_t size = 0, packed = 0;
  size_t files = 0;
  for (const ArchiveMember& m : members) {
    if (m.directory) continue;
    size += m.size;
    packed += m.packed;
    ++files;
  }
  char ratio[8];
  std::snprintf(ratio, sizeof ratio, "%4d%%", Ratio(size, packed));
  return " " + pc::archivers::WithSeparators(files) + (files == 1 ? " file  " : " files  ") +
         pc::archivers::WithSeparators(size) + " bytes, packed " + pc::archivers::WithSeparators(packed) + "  " +
         ratio + " ";
}

void ShowArchiveContents(std::string_view name) {
  std::string archive(name);
  std::vector<ArchiveMember> members;
  std::string error;
  if (!pc::archivers::ReadMembers(archive, members, error)) {
    ShowError(kit::FilePart(archive) + ": " + error);
    return;
  }
  std::vector<std::string> lines;
  lines.reserve(members.size() + 1);
  lines.push_back(ColumnsLine());
  for (const ArchiveMember& m : members) lines.push_back(MemberLine(m));
  if (members.empty()) lines.push_back(" (no members)");
  LinesWindow window(std::move(lines));
  window.Open(" " + kit::FilePart(archive) + " ", TotalsLine(members));
  if (!members.empty()) window.SetLine(1);
  while (window.Run()) {
    // The first line is the heading of the columns.
    const size_t line = window.Line();
    if (line < 1 || line > members.size() || members[line - 1].directory) continue;
    ShowMember(archive, line - 1, members[line - 1]);
  }
  window.Erase();
}

}  // namespace kvn::ovr
