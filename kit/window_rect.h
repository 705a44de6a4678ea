// A rectangle of screen cells, 1-based and inclusive, as windows, frames and
// the mouse count them.
#pragma once

#include <algorithm>

namespace kit {

struct CellRect {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;

  constexpr int Width() const { return x2 - x1 + 1; }
  constexpr int Height() const { return y2 - y1 + 1; }
  constexpr bool Empty() const { return x2 < x1 || y2 < y1; }
  constexpr bool Contains(int col, int row) const { return col >= x1 && col <= x2 && row >= y1 && row <= y2; }
  // The rectangle one cell smaller on every side: a frame's inside.
  constexpr CellRect Inner() const { return {x1 + 1, y1 + 1, x2 - 1, y2 - 1}; }
  constexpr CellRect Outer() const { return {x1 - 1, y1 - 1, x2 + 1, y2 + 1}; }
  constexpr CellRect Intersect(const CellRect& o) const {
    return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
  }
  friend constexpr bool operator==(const CellRect&, const CellRect&) = default;
};

}  // namespace kit
