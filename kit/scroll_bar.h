// Scroll bars drawn on a window's frame: a vertical one on the right side, a
// horizontal one on the bottom line, each an arrow at both ends, a track and
// a slider whose place tells where the view stands.
#pragma once

#include <cstdint>

#include "kit/frame_items.h"
#include "kit/window_rect.h"

namespace kit {

struct ScrollBarChars {
  uint8_t slider = 0xFE;  // ■
  uint8_t track = 0xB1;   // ▒
};
// The shapes a pane asks for when it wants a plainer look.
constexpr ScrollBarChars kDefaultScrollChars = {0xFE, 0xB1};
constexpr ScrollBarChars kShadedScrollChars = {0xB2, 0xB0};  // ▓ on ░

enum class ScrollPart : uint8_t { None, LessArrow, MoreArrow, TrackBefore, TrackAfter, Slider };

class ScrollBar {
 public:
  // `side` is Side::Right (vertical) or Side::Bottom (horizontal); the bar
  // runs from `fromStart` cells after the side's first corner (top or left)
  // to `fromEnd` cells before its last one.
  ScrollBar(Side side, int fromStart, int fromEnd, ScrollBarChars chars, uint8_t barAttr, uint8_t sliderAttr);

  Side side() const { return side_; }
  bool Vertical() const { return side_ == Side::Right || side_ == Side::Left; }

  // Where the view stands: 0..maximum (maximum 0: everything is in view).
  void SetValue(long value, long maximum);
  long Value() const { return value_; }

  void Draw(const CellRect& frame) const;
  ScrollPart HitTest(const CellRect& frame, int col, int row) const;
  // The value a slider put at (col, row) of the track would stand for.
  long ValueAt(const CellRect& frame, int col, int row) const;

 private:
  // First and last cell of the bar along its side; false when the side has
  // no room for two arrows.
  bool Span(const CellRect& frame, int& first, int& last) const;
  int SliderCell(int first, int last) const;

  Side side_;
  int fromStart_, fromEnd_;
  ScrollBarChars chars_;
  uint8_t barAttr_, sliderAttr_;
  long value_ = 0, maximum_ = 0;
};

}  // namespace kit
