/*
 * Sets up the file pane's window and turns directory entries into its lines. Build takes the
 * buffer, then adds scroll bars, headers and clickable frame items, keeping the header numbers
 * that ShowMask and ShowListNotice write through later. UseBriefLines installs the formatter that
 * the list calls for its entries, which passes them through LineEntryOf to the brief or full line
 * format.
 */
#include "settings/file_pane.h"

#include <string>

#include "core/command_registry.h"
#include "kit/window_colors.h"
#include "settings/file_pane_lines.h"
#include "settings/panes_frame.h"

namespace kvn {
namespace {

const char kMarkText[] = " \xFB ";
const char kIncompleteNotice[] = " Only the first 1405 entries are listed ";
// 30913 / 22 leaves 1405 whole entries and 3 spare bytes. A change of buffer size stops the build
// here until the number in the notice is changed too.
static_assert(kFilePaneBufferBytes / sizeof(kit::DirEntry) == 1405);

}  // namespace

// The returned name is a view into nameStore, so the caller must keep that string alive and
// unchanged while it uses the entry.
FileLineEntry LineEntryOf(const kit::DirEntry& entry, std::string& nameStore) {
  nameStore = entry.Name();
  return {entry.attr.bits, entry.time, entry.size, nameStore};
}

uint16_t FilePaneList::Build(const kit::CellRect& frame, const kit::ColorSet& colors, bool briefList,
                             std::function<bool()> upperCaseNames) {
  upperCaseNames_ = std::move(upperCaseNames);
  // On failure nothing further is added, and the header numbers keep their initial 0.
  if (uint16_t error = Init(frame, colors, kit::winopt::kFramed, kFilePaneBufferBytes)) return error;
  EnableMarking(kMarkText);
  SetSort(kit::DirSort::DrivesDirsFilesByName);
  AddScrollBar(kit::Side::Right, 1, 1, kit::kShadedScrollChars, FirstScrollBarAttr(), FirstScrollBarAttr());
  // The bottom bar starts after the four items of the bottom line.
  AddScrollBar(kit::Side::Bottom, 12, 1, kit::kShadedScrollChars, ColorOf(kit::role::kScrollBar),
               ColorOf(kit::role::kSlider));
  UseBriefLines(briefList);
  zoomItem_ = AddCommonPaneFrame(*this);
  noticeHeader_ = AddHeader("", kit::HeaderPlace::TopCenter);
  maskHeader_ = AddHeader("", kit::HeaderPlace::TopLeft, PairAttr(kTitlePair));
  // The texts fill offsets 1-3, 4-5, 6-9 and 10-11, which is why the bottom scroll bar starts at
  // 12. The click ranges leave out the separators.
  uint8_t itemAttr = PairAttr(kHotSpotPair);
  // clang-format off
  //              corner                     offset text              click   code
  AddFrameItem({kit::Corner::BottomLeft,  1, "\xDD\xFB\xB3", 2,  2,  hotspot::kMarkAllItem, itemAttr});
  AddFrameItem({kit::Corner::BottomLeft,  4, "V\xB3",         4,  4,  hotspot::kOpenItem,    itemAttr});
  AddFrameItem({kit::Corner::BottomLeft,  6, "APP\xB3",       6,  8,  hotspot::kAppItem,     itemAttr});
  AddFrameItem({kit::Corner::BottomLeft, 10, "X\xDE",         10, 10, hotspot::kRunItem,     itemAttr});
  // clang-format on
  return 0;
}

// Drawn with the active frame, so the mask shown is the one listed.
void FilePaneList::UpdateScrollBars() {
  kit::DirList::UpdateScrollBars();
  ShowMask();
}

void FilePaneList::ShowMask() {
  const std::string mask = Mask();
  SetHeaderText(maskHeader_, mask == "*.*" || mask.empty() ? std::string() : " " + mask + " ");
}

void FilePaneList::ShowListNotice() {
  ShowMask();
  // Redraws the frame only when the truncated state changes; the mask header has already been
  // refreshed by then.
  if (Truncated() == noticeShown_) return;
  noticeShown_ = Truncated();
  SetHeaderText(noticeHeader_, noticeShown_ ? kIncompleteNotice : "");
  if (OnScreen()) DrawFrame();
}

void FilePaneList::UseBriefLines(bool on) {
  brief_ = on;
  auto format = [this, on](const kit::DirEntry& entry, uint8_t& isDirLike, std::string& text) {
    std::string name;
    FileLineEntry line = LineEntryOf(entry, name);
    // Asked again for every line, so a change of case shows at the next draw. An unset function
    // counts as false.
    bool upper = upperCaseNames_ && upperCaseNames_();
    if (on) {
      BriefFileLine(line, upper, isDirLike, text);
    } else {
      FullFileLine(line, upper, isDirLike, text);
    }
  };
  SetArrangement(on ? kit::Arrangement::MultiColumn : kit::Arrangement::SingleColumn);
  SetLineFormat(format, on ? kBriefLineWidth : kFullLineWidth);
}

}  // namespace kvn
