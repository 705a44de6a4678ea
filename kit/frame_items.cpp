/*
 * Keeps the texts and clickable stretches of a window's frame, draws them and finds which one a
 * click hits. Nothing stores a screen position: Draw and HitTest both work out cells through
 * CornerCell from the rectangle they are given, so items follow a window that moves or changes
 * size. An item's number is its place in the vector plus one, and it stays valid because items are
 * only ever appended.
 */
#include "kit/frame_items.h"

#include "kit/window_cells.h"

namespace kit {

int FrameItems::Add(const FrameItem& item) {
  items_.push_back(item);
  return int(items_.size());
}

void FrameItems::AddSide(Side side, uint8_t code) { sides_.push_back({side, code}); }

bool FrameItems::SetText(int number, std::string_view text) {
  if (number < 1 || number > Count()) return false;
  items_[number - 1].text = std::string(text);
  return true;
}

const FrameItem* FrameItems::Item(int number) const {
  if (number < 1 || number > Count()) return nullptr;
  // The pointer goes into the vector's storage, so a later Add may leave it dangling.
  return &items_[number - 1];
}

void FrameItems::CornerCell(const CellRect& frame, Corner corner, int offset, int& col, int& row) {
  bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
  bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
  col = (left ? frame.x1 : frame.x2) + offset;
  row = top ? frame.y1 : frame.y2;
}

void FrameItems::Draw(const CellRect& frame) const {
  for (const FrameItem& item : items_) {
    int col, row;
    CornerCell(frame, item.corner, item.offset, col, row);
    for (size_t i = 0; i < item.text.size(); ++i) {
      int c = col + int(i);
      // An item that would run past a corner of a small window is cut there.
      if (c >= frame.x1 && c <= frame.x2) PutCell(row, c, uint8_t(item.text[i]), item.attr);
    }
  }
}

uint8_t FrameItems::HitTest(const CellRect& frame, int col, int row, int& number) const {
  number = 0;
  if (!frame.Contains(col, row)) return hotspot::kNone;
  for (size_t i = 0; i < items_.size(); ++i) {
    const FrameItem& item = items_[i];
    // The default range 0..-1 is empty and ends up here, so such an item is drawn but lets the
    // click fall through to a side.
    if (item.clickTo < item.clickFrom) continue;
    int c1, r;
    CornerCell(frame, item.corner, item.clickFrom, c1, r);
    // The clickable range is independent of the text's length: offsets 1..3 from a left corner at
    // column 5 claim columns 6..8. Where ranges overlap, the item added first wins.
    int c2 = c1 + (item.clickTo - item.clickFrom);
    if (row == r && col >= c1 && col <= c2) {
      number = int(i) + 1;
      return item.code;
    }
  }
  // A corner cell lies on two sides; the one added first gives its code.
  for (const SideSpot& s : sides_) {
    bool on = (s.side == Side::Top && row == frame.y1) || (s.side == Side::Bottom && row == frame.y2) ||
              (s.side == Side::Left && col == frame.x1) || (s.side == Side::Right && col == frame.x2);
    if (on) return s.code;
  }
  return hotspot::kNone;
}

}  // namespace kit
