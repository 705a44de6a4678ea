/*
 * Keeps a window's rectangle within its limits and paints it on the text screen. Init comes first;
 * moving, resizing and zooming then go through Reshape, which fits the rectangle, erases the old
 * picture, calls the Reshaped hook and draws again. Draw and Erase are a pair tied together by
 * onScreen_ and the save area, so cells beneath are saved once per showing. Derived windows join
 * in through the hooks for the interior, the scroll bars and changes of shape. Rectangles include
 * both their corners.
 */
#include "kit/window.h"

#include <algorithm>

#include "kit/strings.h"
#include "kit/window_cells.h"
#include "kit/window_colors.h"

namespace kit {

Window::Window() = default;
Window::~Window() = default;

// The order matters: Framed() reads options_, and Fit needs the limits and least sizes in place
// before it can settle the frame. A framed window is at least 3 by 3, two border cells around one
// inside.
void Window::Init(const CellRect& frame, const ColorSet& colors, uint16_t options) {
  colors_ = colors;
  options_ = options;
  frameAttr_ = RoleAttr(colors_, role::kFrame);
  altAttr_ = frameAttr_;
  adaptedW_ = ScreenWidth();
  adaptedH_ = ScreenHeight();
  limits_ = {1, 1, adaptedW_, adaptedH_};
  int least = Framed() ? 3 : 1;
  minW_ = minH_ = least;
  frame_ = Fit(frame);
  unzoomed_ = frame_;
  zoomed_ = false;
}

CellRect Window::Interior() const { return Framed() ? frame_.Inner() : frame_; }

uint8_t Window::ColorOf(uint8_t which) const { return RoleAttr(colors_, which); }

void Window::SetAltFrame(const FrameLines& lines, uint8_t attr) {
  hasAlt_ = true;
  altLines_ = lines;
  altAttr_ = attr;
}

int Window::AddHeader(std::string_view text, HeaderPlace place) {
  return AddHeader(text, place, RoleAttr(colors_, role::kHeader));
}

int Window::AddHeader(std::string_view text, HeaderPlace place, uint8_t attr) {
  headers_.push_back({std::string(text), place, attr});
  // The count after adding is the new header's number, so numbers start at 1 and SetHeaderText
  // subtracts 1.
  return int(headers_.size());
}

int Window::AddHeaderAt(std::string_view text, int dx, int dy, int width, uint8_t attr) {
  // The place given here goes unused, as the `true` marks a free header that DrawHeaders puts at
  // dx, dy. A negative width becomes 0 because it is later converted to size_t.
  headers_.push_back({std::string(text), HeaderPlace::TopLeft, attr, true, dx, dy, std::max(width, 0)});
  return int(headers_.size());
}

bool Window::SetHeaderText(int number, std::string_view text) {
  if (number < 1 || number > int(headers_.size())) return false;
  headers_[number - 1].text = std::string(text);
  return true;
}

ScrollBar& Window::AddScrollBar(Side side, int fromStart, int fromEnd, ScrollBarChars chars, uint8_t barAttr,
                                uint8_t sliderAttr) {
  auto bar = std::make_unique<ScrollBar>(side, fromStart, fromEnd, chars, barAttr, sliderAttr);
  std::unique_ptr<ScrollBar>& slot = bar->Vertical() ? vBar_ : hBar_;
  // Replacing a bar destroys the earlier one, so references and pointers to it end here.
  slot = std::move(bar);
  return *slot;
}

void Window::SetPosLimits(const CellRect& limits) {
  limits_ = limits;
  if (limits_.x2 < limits_.x1) std::swap(limits_.x1, limits_.x2);
  if (limits_.y2 < limits_.y1) std::swap(limits_.y1, limits_.y2);
  frame_ = Fit(frame_);
  // The rectangle kept for Unzoom is fitted as well, so that it respects the new limits.
  unzoomed_ = Fit(unzoomed_);
}

void Window::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  int least = Framed() ? 3 : 1;
  minW_ = std::max(minWidth, least);
  minH_ = std::max(minHeight, least);
  // Each maximum is raised to its minimum, which keeps the bounds in Fit in order.
  maxW_ = std::max(maxWidth, minW_);
  maxH_ = std::max(maxHeight, minH_);
  frame_ = Fit(frame_);
  unzoomed_ = Fit(unzoomed_);
}

// Pre: any rectangle at all. The result lies in the limits and on the
// screen, as large as asked where that fits, shifted rather than cut.
CellRect Window::Fit(CellRect r) const {
  if (r.x2 < r.x1) std::swap(r.x1, r.x2);
  if (r.y2 < r.y1) std::swap(r.y1, r.y2);
  // Limits wholly off the screen leave nothing in common with it; the whole screen then serves as
  // the area.
  CellRect area = limits_.Intersect({1, 1, ScreenWidth(), ScreenHeight()});
  if (area.Empty()) area = {1, 1, ScreenWidth(), ScreenHeight()};
  // Both bounds are capped by the area's width, since std::clamp needs the lower one not to exceed
  // the upper, even when the area is narrower than minW_.
  int w = std::clamp(r.Width(), std::min(minW_, area.Width()), std::min(maxW_, area.Width()));
  int h = std::clamp(r.Height(), std::min(minH_, area.Height()), std::min(maxH_, area.Height()));
  // Shifts the window back inside: a width of 20 asked for at column 70 of 80 gives x1 = 80 - 20 +
  // 1 = 61.
  int x1 = std::clamp(r.x1, area.x1, area.x2 - w + 1);
  int y1 = std::clamp(r.y1, area.y1, area.y2 - h + 1);
  return {x1, y1, x1 + w - 1, y1 + h - 1};
}

CellRect Window::Covered(const CellRect& f) const {
  CellRect c = f;
  if (options_ & winopt::kShadow) {
    c.x2 += 2;
    c.y2 += 1;
  }
  return c.Intersect({1, 1, ScreenWidth(), ScreenHeight()});
}

bool Window::Reshape(const CellRect& wanted) {
  CellRect to = Fit(wanted);
  if (to == frame_) return to == wanted;
  CellRect from = frame_;
  bool shown = onScreen_;
  // Must come before frame_ changes, because Erase works out the cells to clear from the old
  // frame.
  if (shown) Erase();
  frame_ = to;
  Reshaped();
  if (shown && !Draw()) {
    // No room for the new save area: stay where the old one fitted.
    frame_ = from;
    // The hook runs again so that a derived window goes back to the layout of the old size.
    Reshaped();
    Draw();
    return false;
  }
  return to == wanted;
}

bool Window::MoveTo(int x1, int y1) { return Reshape({x1, y1, x1 + frame_.Width() - 1, y1 + frame_.Height() - 1}); }

bool Window::Resize(int width, int height) {
  // The top-left corner stays; the size is cut where the limits end.
  CellRect area = limits_.Intersect({1, 1, ScreenWidth(), ScreenHeight()});
  // Cut here, or Fit would keep the width and shift the corner left. From column 60 with the area
  // ending at 80, a width of 30 becomes 21.
  width = std::min(width, area.x2 - frame_.x1 + 1);
  height = std::min(height, area.y2 - frame_.y1 + 1);
  return Reshape({frame_.x1, frame_.y1, frame_.x1 + width - 1, frame_.y1 + height - 1});
}

void Window::Zoom() {
  if (zoomed_) return;
  // Stored before Reshape overwrites frame_; Unzoom goes back to it.
  unzoomed_ = frame_;
  CellRect area = limits_.Intersect({1, 1, ScreenWidth(), ScreenHeight()});
  zoomed_ = true;
  Reshape(
      {area.x1, area.y1, area.x1 + std::min(area.Width(), maxW_) - 1, area.y1 + std::min(area.Height(), maxH_) - 1});
}

void Window::Unzoom() {
  if (!zoomed_) return;
  zoomed_ = false;
  Reshape(unzoomed_);
}

void Window::ToggleZoom() {
  if (zoomed_) Unzoom();
  else Zoom();
}

// The far corners move by the change in screen size while the top-left ones stay: going from 25 to
// 50 rows, a window on rows 5 to 20 asks for 5 to 45. The limits grow first because Fit reads
// them. The window ends up marked as not on the screen, so the caller has to draw it again.
void Window::AdaptToScreen() {
  int dw = ScreenWidth() - adaptedW_, dh = ScreenHeight() - adaptedH_;
  adaptedW_ = ScreenWidth();
  adaptedH_ = ScreenHeight();
  if (dw == 0 && dh == 0) return;
  // The mode switch cleared the screen: what the save area holds is gone.
  saved_.Release();
  onScreen_ = false;
  limits_.x2 += dw;
  limits_.y2 += dh;
  unzoomed_.x2 += dw;
  unzoomed_.y2 += dh;
  unzoomed_ = Fit(unzoomed_);
  if (zoomed_) {
    CellRect area = limits_.Intersect({1, 1, ScreenWidth(), ScreenHeight()});
    frame_ = Fit(area);
  } else {
    frame_ = unzoomed_;
  }
  Reshaped();
}

bool Window::Draw() {
  // Saves only when the window is not yet shown; a repeated Draw would otherwise save the window's
  // own cells as what lies beneath.
  if ((options_ & winopt::kSaveUnder) && !onScreen_) {
    CellRect c = Covered(frame_);
    if (!saved_.Save(c.x1, c.y1, c.x2, c.y2)) return false;
  }
  onScreen_ = true;
  DrawFrame();
  DrawInterior();
  DrawShadow();
  return true;
}

void Window::DrawInterior() {
  CellRect in = Interior();
  uint8_t attr = RoleAttr(colors_, role::kText);
  for (int row = in.y1; row <= in.y2; ++row) PutRun(row, in.x1, in.x2, ' ', attr);
}

void Window::DrawFrame() {
  if (!Framed()) {
    DrawHeaders();
    return;
  }
  // The other frame is used only when the window is inactive and one was set; scroll bars and
  // frame items are then left out.
  bool plain = !active_ && hasAlt_;
  const FrameLines& l = plain ? altLines_ : lines_;
  uint8_t attr = plain ? altAttr_ : frameAttr_;
  const CellRect& f = frame_;
  PutRun(f.y1, f.x1 + 1, f.x2 - 1, l.top, attr);
  PutRun(f.y2, f.x1 + 1, f.x2 - 1, l.bottom, attr);
  for (int row = f.y1 + 1; row < f.y2; ++row) {
    PutCell(row, f.x1, l.left, attr);
    PutCell(row, f.x2, l.right, attr);
  }
  PutCell(f.y1, f.x1, l.topLeft, attr);
  PutCell(f.y1, f.x2, l.topRight, attr);
  PutCell(f.y2, f.x1, l.bottomLeft, attr);
  PutCell(f.y2, f.x2, l.bottomRight, attr);
  if (!plain) {
    // Lets a derived window set the bar values just before they are drawn.
    UpdateScrollBars();
    if (vBar_) vBar_->Draw(f);
    if (hBar_) hBar_->Draw(f);
  }
  // Headers over the bars, and the clickable items over everything.
  DrawHeaders();
  if (!plain) items_.Draw(f);
}

void Window::DrawHeaders() {
  const CellRect& f = frame_;
  int room = std::max(f.Width() - 2, 0);
  for (const Header& h : headers_) {
    if (h.free) {
      std::string text = Center(h.text, size_t(h.width));
      int col = f.x1 + h.dx;
      PutText(f.y1 + h.dy, col, text, h.attr, col + h.width - 1);
      continue;
    }
    std::string text = CutTo(h.text, size_t(room));
    bool top = h.place == HeaderPlace::TopLeft || h.place == HeaderPlace::TopCenter || h.place == HeaderPlace::TopRight;
    int row = top ? f.y1 : f.y2;
    int len = int(text.size());
    int col = f.x1 + 1;
    // Centres within the cells between the corners: on a frame from column 1 to 20, a 5-character
    // text starts at 2 + (18 - 5) / 2 = 8. A right-hand header ends just before the corner.
    if (h.place == HeaderPlace::TopCenter || h.place == HeaderPlace::BottomCenter) col = f.x1 + 1 + (room - len) / 2;
    else if (h.place == HeaderPlace::TopRight || h.place == HeaderPlace::BottomRight) col = f.x2 - len;
    PutText(row, col, text, h.attr, f.x2 - 1);
  }
}

// Passes attributes but no characters. For a frame on columns 10 to 20 and rows 5 to 8, the right
// strip is columns 21 and 22 on rows 6 to 9 and the lower one columns 12 to 20 on row 9, so the
// strips meet without overlapping.
void Window::DrawShadow() {
  if (!(options_ & winopt::kShadow)) return;
  uint8_t attr = RoleAttr(colors_, role::kShadow);
  const CellRect& f = frame_;
  for (int row = f.y1 + 1; row <= f.y2 + 1; ++row) PutAttrs(row, f.x2 + 1, f.x2 + 2, attr);
  PutAttrs(f.y2 + 1, f.x1 + 2, f.x2, attr);
}

// Uses the saved cells if there are any, else the uncover routine, else blanks in the background
// attribute. The flag is cleared first, so a second call does nothing.
void Window::Erase() {
  if (!onScreen_) return;
  onScreen_ = false;
  if (saved_.Holding()) {
    saved_.Restore();
    saved_.Release();
    return;
  }
  CellRect c = Covered(frame_);
  if (uncover_) {
    uncover_(c);
    return;
  }
  for (int row = c.y1; row <= c.y2; ++row) PutRun(row, c.x1, c.x2, ' ', background_);
}

// The shadow test covers the same cells as DrawShadow, so the two must change together. Without a
// frame the interior is the whole rectangle, and Place::Frame is not returned.
Window::Place Window::PlaceOf(int col, int row) const {
  if (frame_.Contains(col, row)) return Interior().Contains(col, row) ? Place::Interior : Place::Frame;
  if (options_ & winopt::kShadow) {
    const CellRect& f = frame_;
    bool right = col >= f.x2 + 1 && col <= f.x2 + 2 && row >= f.y1 + 1 && row <= f.y2 + 1;
    bool below = row == f.y2 + 1 && col >= f.x1 + 2 && col <= f.x2 + 2;
    if (right || below) return Place::Shadow;
  }
  return Place::Outside;
}

}  // namespace kit
