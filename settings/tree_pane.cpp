#include "settings/tree_pane.h"

#include <algorithm>
#include <string>

#include "pc/dos/errors.h"
#include "settings/panes_frame.h"

namespace kvn {

uint16_t TreePaneList::Build(const kit::CellRect& frame, const kit::ColorSet& colors, int32_t bufferBytes) {
  if (uint16_t error = tree_.Build(bufferBytes)) return error;
  Init(frame, colors, kit::winopt::kFramed, tree_.ItemWidth(), 0, {}, kit::Arrangement::SingleColumn);
  AddScrollBar(kit::Side::Right, 1, 1, kit::kDefaultScrollChars, FirstScrollBarAttr(), FirstScrollBarAttr());
  zoomItem_ = AddCommonPaneFrame(*this);
  noticeHeader_ = AddHeader("", kit::HeaderPlace::TopCenter);
  return 0;
}

std::string TreePaneList::FullNotice(uint16_t capacity) {
  // The root is one of the entries.
  return " Only " + std::to_string(capacity > 0 ? capacity - 1 : 0) + " directories shown ";
}

void TreePaneList::ReadIfDue() {
  bool due = tree_.TreeOptions() & kTreeReadDue;
  // The tree's searches end with "no more files"; that must not stay
  // pending for whoever reads the pending error next (the info panel does).
  uint16_t pending = pc::PeekDosError();
  tree_.Update();
  pc::SetDosError(pending);
  if (due) ShowTree();
}

void TreePaneList::ShowTree() {
  SetHeaderText(noticeHeader_, tree_.Full() ? FullNotice(tree_.Capacity()) : "");
  SetItemCount(0);
  SetItemWidth(tree_.ItemWidth());
  SetItemCount(tree_.EntryCount());
  SetCurrent(tree_.Selected());
}

void TreePaneList::UseBranchLines(bool on) {
  if (on) {
    tree_.UseBranchLines();
  } else {
    tree_.UseFullPathLines();
  }
  // A full path is wider than its branch line: the list scrolls as far as
  // the format in use needs.
  SetItemWidth(tree_.ItemWidth());
}

uint8_t TreePaneList::ItemString(uint16_t item, kit::ItemPart part, std::string& text) {
  uint8_t flag = 0;
  uint8_t kind = part == kit::ItemPart::Name ? kLineName : part == kit::ItemPart::Flag ? kLineFlag : kLineWhole;
  text = tree_.TreeLine(item, kind, flag);
  return flag;
}

}  // namespace kvn
