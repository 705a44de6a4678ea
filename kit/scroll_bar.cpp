/*
 * Draws a scroll bar along one side of a window's frame and turns mouse positions back into bar
 * parts and values. Span works out the bar's end cells from the frame passed in, and SliderCell
 * places the slider between them; drawing and hit testing share both, so a click meets what is
 * shown. No position is stored, so the bar follows its window, but SetValue must run before Draw
 * for the slider to be current.
 */
#include "kit/scroll_bar.h"

#include "kit/window_cells.h"

namespace kit {

namespace {
// clang-format off
//                                 less  more
constexpr uint8_t kVerticalArrows[]   = {0x1E, 0x1F};   // ▲ ▼
constexpr uint8_t kHorizontalArrows[] = {0x11, 0x10};   // ◄ ►
// clang-format on
}  // namespace

// Offsets of at least 1 keep the bar off the frame's corners. Top is turned into Bottom, so a bar
// that is not vertical can use the frame's last row.
ScrollBar::ScrollBar(Side side, int fromStart, int fromEnd, ScrollBarChars chars, uint8_t barAttr, uint8_t sliderAttr)
    : side_(side == Side::Top ? Side::Bottom : side),
      fromStart_(fromStart < 1 ? 1 : fromStart),
      fromEnd_(fromEnd < 1 ? 1 : fromEnd),
      chars_(chars),
      barAttr_(barAttr),
      sliderAttr_(sliderAttr) {}

// The maximum is settled first because the value is held against it: SetValue(12, 10) stores 10.
void ScrollBar::SetValue(long value, long maximum) {
  maximum_ = maximum < 0 ? 0 : maximum;
  value_ = value < 0 ? 0 : (value > maximum_ ? maximum_ : value);
}

bool ScrollBar::Span(const CellRect& frame, int& first, int& last) const {
  if (Vertical()) {
    first = frame.y1 + fromStart_;
    last = frame.y2 - fromEnd_;
  } else {
    first = frame.x1 + fromStart_;
    last = frame.x2 - fromEnd_;
  }
  return last - first >= 1;
}

// Scales over track - 1 steps so that the maximum lands on the last track cell. With first 5 and
// last 16 the track has 10 cells, and value 50 of 100 gives 6 + 50 * 9 / 100 = 10. The product is
// taken in long long since it can outgrow a 32-bit long.
int ScrollBar::SliderCell(int first, int last) const {
  int track = last - first - 1;  // cells between the arrows
  if (track < 1) return -1;
  if (maximum_ <= 0) return first + 1;
  return first + 1 + int((long long)value_ * (track - 1) / maximum_);
}

void ScrollBar::Draw(const CellRect& frame) const {
  int first, last;
  if (!Span(frame, first, last)) return;
  const uint8_t* arrows = Vertical() ? kVerticalArrows : kHorizontalArrows;
  int slider = SliderCell(first, last);
  int fixed = Vertical() ? (side_ == Side::Left ? frame.x1 : frame.x2) : frame.y2;
  for (int p = first; p <= last; ++p) {
    uint8_t ch = p == first ? arrows[0] : p == last ? arrows[1] : p == slider ? chars_.slider : chars_.track;
    uint8_t attr = p == slider ? sliderAttr_ : barAttr_;
    if (Vertical()) PutCell(p, fixed, ch, attr);
    else PutCell(fixed, p, ch, attr);
  }
}

ScrollPart ScrollBar::HitTest(const CellRect& frame, int col, int row) const {
  int first, last;
  if (!Span(frame, first, last)) return ScrollPart::None;
  int fixed = Vertical() ? (side_ == Side::Left ? frame.x1 : frame.x2) : frame.y2;
  int along = Vertical() ? row : col;
  int across = Vertical() ? col : row;
  if (across != fixed || along < first || along > last) return ScrollPart::None;
  if (along == first) return ScrollPart::LessArrow;
  if (along == last) return ScrollPart::MoreArrow;
  int slider = SliderCell(first, last);
  if (along == slider) return ScrollPart::Slider;
  return along < slider ? ScrollPart::TrackBefore : ScrollPart::TrackAfter;
}

// Only the coordinate along the bar counts, and places beyond the track give 0 or the maximum.
// With 10 track cells and maximum 100, the fifth cell stands for 4 * 100 / 9 = 44. A track of one
// cell or none is handled apart, which also keeps the divisor above zero.
long ScrollBar::ValueAt(const CellRect& frame, int col, int row) const {
  int first, last;
  if (!Span(frame, first, last) || maximum_ <= 0) return 0;
  int track = last - first - 1;
  int along = (Vertical() ? row : col) - (first + 1);
  if (track <= 1) return along <= 0 ? 0 : maximum_;
  if (along <= 0) return 0;
  if (along >= track - 1) return maximum_;
  return long((long long)along * maximum_ / (track - 1));
}

}  // namespace kit
