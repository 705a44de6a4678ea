// Finding a file on the current drive.
#include <string>
#include <vector>

#include "common/prompt_line.h"
#include "core/main_state.h"
#include "kit/paths.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/window_colors.h"
#include "ovr/bottom_rows.h"
#include "ovr/drive_walk.h"
#include "ovr/open_commands.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/panes_frame.h"

namespace kvn::ovr {

namespace {
// The cap also keeps item numbers well inside the uint16_t that the pick list in FindFile counts
// with.
constexpr size_t kMaxFound = 1000;
constexpr uint32_t kCheckEvery = 32;
constexpr uint8_t kAllEntries = 0x3F;
constexpr char kSpinner[] = "|/-\\";

// Every file of the drive whose name matches; false when Esc stopped it.
bool Search(char drive, const std::string& mask, std::vector<std::string>& found) {
  // Counts directories, not files; both the spinner and the Esc check run off it.
  uint32_t steps = 0;
  const int row = kit::ScreenHeight();
  WalkVisitor visitor;
  visitor.directory = [&](const std::string& dir) {
    // The spinner turns once in four directories: steps 0 to 3 draw '|', 4 to 7 '/', and step 16
    // starts again at '|'.
    kit::WriteAt(std::string(1, kSpinner[(steps / 4) % 4]), row, 2, 0x70);
    // Padding to the full 50 columns wipes what a longer path left behind.
    kit::WriteAt(kit::PadRight(kit::CutTo(dir, 50), 50), row, 25, 0x70);
    // The || calls NoEscape only when the count reaches a multiple of 32, so Esc takes effect at
    // the 32nd directory, the 64th and so on.
    return ++steps % kCheckEvery != 0 || NoEscape();
  };
  visitor.file = [&](const std::string& dir, const pc::SearchRec& rec) {
    if (pc::MatchesDosPattern(rec.name, mask)) found.push_back(kit::AddBackslash(dir) + rec.name);
    // The 1000th match is kept and then answers false, just as Esc does in the other visitor.
    return found.size() < kMaxFound;
  };
  kit::WriteAt(kit::PadRight("    Searching, <ESC> stops ", 80), row, 1, 0x70);
  return WalkBranch(std::string(1, drive) + ":\\", visitor);
}

// The file pane lists the file's directory with the bar on the file, and
// the tree's bar stands on that directory.
void GoTo(const std::string& path) {
  const std::string dir = kit::DirPart(path);
  // A directory the tree doesn't list leaves its bar where it was; the file pane is still set
  // below.
  if (TreePaneList* tree = TreePane()) {
    for (uint16_t i = 1; i <= tree->Tree().EntryCount(); ++i)
      if (kit::EqualNoCase(tree->Tree().EntryPath(i), dir)) {
        tree->SetCurrent(i);
        tree->Tree().Select(i);
        break;
      }
  }
  FilePaneList* file = FilePane();
  if (!file) return;
  const std::string pathAndMask = kit::AddBackslash(dir) + Config().FileMask.Get();
  Main().FileSpec = pathAndMask;
  file->SetMask(pathAndMask, kAllEntries);
  // The mask in force may hide the file; then the list shows it all.
  if (!file->Read()) return;
  // The first pass looks under the configured mask, the second under *.*. With *.TXT in force,
  // A.BAT is missed at first, the pane is read again with *.*, and the second pass puts the bar on
  // it.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint16_t item = 1; item <= file->ItemCount(); ++item)
      if (kit::EqualNoCase(file->FullName(item), path)) {
        file->SetCurrent(item);
        return;
      }
    file->SetMask(kit::AddBackslash(dir) + "*.*", kAllEntries);
    // Main's FileSpec has to follow the pane's mask, here as above.
    Main().FileSpec = file->PathAndMask();
    if (!file->Read()) return;
  }
}
}  // namespace

// Asks for a mask, walks the current drive for it and offers the matches in a list; Enter on one
// hands its full path to GoTo. Cancelling, a faulty mask or no match ends it with the panes
// untouched.
void FindFile(uint8_t) {
  std::string mask;
  bool accepted = false;
  BlankBottomRows();
  ShowHint(" ie. LETTER.DOC  or  *.BAT   (a name or mask, no path) ");
  common::PromptLine(" Find file: ", mask, kit::ScreenHeight(), 1, 32, 14, accepted);
  BlankBottomRows();
  // Trimming comes before the empty test, so an entry of blanks counts as none.
  mask = kit::UpperCase(kit::Trim(mask));
  if (!accepted || mask.empty()) return;
  if (std::string fault = FileMaskFault(mask); !fault.empty()) {
    TellAndWait(fault);
    return;
  }
  // A name without a dot matches any extension: LETTER becomes LETTER.*, while *.BAT stays as
  // typed.
  if (mask.find('.') == std::string::npos) mask += ".*";
  std::vector<std::string> found;
  const bool whole = Search(Main().CurrentDrive, mask, found);
  BlankBottomRows();
  if (found.empty()) {
    TellAndWait(whole
                    ? " No file " + mask + " on drive " + std::string(1, Main().CurrentDrive) + ": . press any key... "
                    : " The search was stopped before a file was found. press any key... ");
    return;
  }
  kit::PickList list;
  const int w = kit::ScreenWidth(), h = kit::ScreenHeight();
  // Items count from 1, hence the item - 1. The callback holds found by reference, so found must
  // stay unchanged while the list is in use.
  list.Init({6, 4, w - 5, h - 4}, PaneColors(), kit::winopt::kFramed | kit::winopt::kSaveUnder, 79,
            uint16_t(found.size()), [&](uint16_t item, kit::ItemPart, std::string& text) {
              text = " " + found[item - 1];
              return kit::itemflag::kNormal;
            });
  list.AddHeader(" " + std::to_string(found.size()) + (found.size() == 1 ? " file " : " files ") + mask +
                     (whole ? " " : " (stopped) "),
                 kit::HeaderPlace::TopCenter);
  list.AddHeader(" Enter goes there, Esc leaves ", kit::HeaderPlace::BottomCenter);
  list.AddScrollBar(kit::Side::Right, 1, 1, kit::kDefaultScrollChars, list.ColorOf(kit::role::kScrollBar),
                    list.ColorOf(kit::role::kSlider));
  const uint16_t command = list.Process();
  const uint16_t chosen = list.Current();
  list.Erase();
  // The test for 0 keeps chosen - 1 from wrapping round. GoTo runs after Erase, so that the list
  // is off the screen before the panes change.
  if (command == kit::cmd::kSelect && chosen > 0) GoTo(found[chosen - 1]);
}

}  // namespace kvn::ovr
