// Frame items: short texts drawn on a window's frame (a zoom arrow, a close
// dash, a resize corner...) and clickable stretches of it, each giving a
// hot-spot code when the left button hits it. Positions count from a frame
// corner: an offset of 2 from the bottom-left corner is the third cell of
// the bottom line, -1 from the top-right corner the cell left of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/window_rect.h"

namespace kit {

enum class Corner : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Side : uint8_t { Top, Bottom, Left, Right };

// Codes the window itself acts on; the program gives the others meaning.
namespace hotspot {
// clang-format off
constexpr uint8_t kNone   = 0;  // a frame cell that is no hot spot, or no click at all
constexpr uint8_t kMove   = 7;  // drag the window by it
constexpr uint8_t kResize = 8;  // drag the bottom-right corner by it
constexpr uint8_t kZoom   = 9;  // zoom, or back to the size before
// clang-format on
// The first code a program gives its own items; none of the window's
// codes lies above it.
constexpr uint8_t kFirstProgramCode = 10;
}  // namespace hotspot

struct FrameItem {
  Corner corner = Corner::TopLeft;
  int offset = 0;                   // of the first character
  std::string text;                 // CP437 bytes
  int clickFrom = 0, clickTo = -1;  // offsets of the clickable part; empty: not clickable
  uint8_t code = hotspot::kNone;
  uint8_t attr = 0x07;
};

class FrameItems {
 public:
  // Returns the item's number (from 1), which SetText and HitTest use.
  int Add(const FrameItem& item);
  // A whole side that gives `code`, for clicks no item claims.
  void AddSide(Side side, uint8_t code);
  // False for a number that names no item.
  bool SetText(int number, std::string_view text);
  const FrameItem* Item(int number) const;
  int Count() const { return int(items_.size()); }

  // Draws every item on the frame `frame`; nothing leaves the frame line
  // or the screen.
  void Draw(const CellRect& frame) const;
  // The code of the frame cell (col, row): the item that claims it first
  // (its number in `number`), else a side that claims it (number 0), else
  // hotspot::kNone.
  uint8_t HitTest(const CellRect& frame, int col, int row, int& number) const;

  // Where offset `offset` from `corner` lies on `frame`.
  static void CornerCell(const CellRect& frame, Corner corner, int offset, int& col, int& row);

 private:
  struct SideSpot {
    Side side;
    uint8_t code;
  };
  std::vector<FrameItem> items_;
  std::vector<SideSpot> sides_;
};

}  // namespace kit
