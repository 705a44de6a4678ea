// The menu's branch totals, and the switch of the screen height.
#include <string>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/window.h"
#include "ovr/bottom_rows.h"
#include "ovr/drive_walk.h"
#include "ovr/open_commands.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/panes_frame.h"

namespace kvn::ovr {

namespace {
constexpr int kBoxWidth = 50, kBoxHeight = 8;
constexpr uint32_t kCheckEvery = 64;

std::string BranchOf(uint8_t pane) {
  if (pane == 0 && FilePane()) return FilePane()->Directory();
  return TreePane() ? TreePane()->CurrentPath() : std::string();
}
}  // namespace

// Counts below the tree's directory (from the file pane: the directory it
// lists); Esc stops the count and says so.
void ShowBranchTotals(uint8_t pane) {
  const std::string branch = BranchOf(pane);
  if (branch.empty()) return;
  uint64_t dirs = 0, files = 0, bytes = 0;
  uint32_t steps = 0;
  BlankBottomRows();
  kit::WriteAt(" Counting " + kit::CutTo(branch, 60) + "   <ESC> stops ", kit::ScreenHeight(), 1, 0x70);
  WalkVisitor visitor;
  visitor.directory = [&](const std::string&) {
    ++dirs;
    return ++steps % kCheckEvery != 0 || NoEscape();
  };
  visitor.file = [&](const std::string&, const pc::SearchRec& rec) {
    ++files;
    bytes += rec.size;
    return ++steps % kCheckEvery != 0 || NoEscape();
  };
  const bool whole = WalkBranch(branch, visitor);
  BlankBottomRows();

  kit::Window box;
  const int x1 = (kit::ScreenWidth() - kBoxWidth) / 2 + 1, y1 = (kit::ScreenHeight() - kBoxHeight) / 2 + 1;
  box.Init({x1, y1, x1 + kBoxWidth - 1, y1 + kBoxHeight - 1}, PaneColors(),
           kit::winopt::kFramed | kit::winopt::kSaveUnder);
  box.AddHeader(whole ? " Branch totals " : " Branch totals (stopped) ", kit::HeaderPlace::TopCenter);
  box.AddHeader(" press any key ", kit::HeaderPlace::BottomCenter);
  if (!box.Draw()) {
    TellAndWait(" Not enough memory for the totals ");
    return;
  }
  const uint8_t attr = PairAttr(0);
  const int col = x1 + 2, row = y1 + 1;
  // The branch's own directory is not one of those below it.
  kit::WriteAt(kit::CutTo(branch, kBoxWidth - 4), row, col, attr);
  kit::WriteAt("Directories below " + kit::FormatPicture(dirs - 1, "###,###,###,###"), row + 2, col, attr);
  kit::WriteAt("Files             " + kit::FormatPicture(files, "###,###,###,###"), row + 3, col, attr);
  kit::WriteAt("Bytes             " + kit::FormatPicture(bytes, "###,###,###,###"), row + 4, col, attr);
  if (kit::key::IsMouseCode(kit::ReadKeyOrButton())) kit::WaitForButtonRelease();
  box.Erase();
}

// Only the display and the terminal decide; a change that cannot be made
// leaves TallScreen as it was.
void ToggleScreenHeight() {
  ConfigBlock& config = Config();
  if (kit::ScreenHeight() > 25) {
    kit::SelectFont8x8(false);
    config.TallScreen = 0;
    return;
  }
  if (int(kit::CurrentDisplay()) < int(pc::DisplayClass::Ega)) {
    TellAndWait(" The 43- and 50-row screen needs an EGA or VGA display. press any key... ");
    return;
  }
  if (!kit::SelectFont8x8(true)) {
    TellAndWait(" The terminal has too few rows for the 43- or 50-row screen. press any key... ");
    return;
  }
  config.TallScreen = 1;
}

}  // namespace kvn::ovr
