// Windows: a rectangle of the screen with a frame (and another frame drawn
// while the window is not the active one), headers on the frame, frame
// items and hot spots, scroll bars, an optional shadow and a saved copy of
// what lies beneath. The pack itself moves the window for hot-spot code 7,
// resizes it for 8 and zooms it for 9, within the limits it was given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colors.h"
#include "kit/command_table.h"
#include "kit/frame_items.h"
#include "kit/screen.h"
#include "kit/scroll_bar.h"
#include "kit/window_rect.h"

namespace kit {

// The eight characters of a frame, in this order.
struct FrameLines {
  uint8_t topLeft, bottomLeft, topRight, bottomRight, top, bottom, left, right;
};
// clang-format off
//                                   TL    BL    TR    BR    top   bot   left  right
constexpr FrameLines kSingleLines = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3};
constexpr FrameLines kDoubleLines = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA};
constexpr FrameLines kDoubleTopLines  = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3};
constexpr FrameLines kDoubleSideLines = {0xD6, 0xD3, 0xB7, 0xBD, 0xC4, 0xC4, 0xBA, 0xBA};
// clang-format on

enum class HeaderPlace : uint8_t { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };

namespace winopt {
// clang-format off
constexpr uint16_t kFramed    = 0x0001;  // a frame around the inside
constexpr uint16_t kShadow    = 0x0002;  // two columns right and a row below darkened
constexpr uint16_t kSaveUnder = 0x0004;  // keep what the window covers, give it back on Erase
// clang-format on
}  // namespace winopt

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The frame's outer corners (the window's whole rectangle when it has no
  // frame). A rectangle partly off the screen, larger than it, or turned
  // the wrong way round is brought onto the screen.
  void Init(const CellRect& frame, const ColorSet& colors, uint16_t options = winopt::kFramed);
  // The corners of a frame whose inside is `interior`.
  static CellRect FrameAround(const CellRect& interior) { return interior.Outer(); }

  const CellRect& Frame() const { return frame_; }
  CellRect Interior() const;
  bool Framed() const { return options_ & winopt::kFramed; }
  const ColorSet& Colors() const { return colors_; }
  uint8_t ColorOf(uint8_t role) const;

  // Frame looks: the active frame, and the one drawn while not active (none
  // set: the active one is drawn always).
  void SetAltFrame(const FrameLines& lines, uint8_t attr);
  void SetActive(bool active) { active_ = active; }
  bool Active() const { return active_; }
  // The attribute of the screen left behind when a window that keeps no
  // copy of it moves away.
  void SetBackground(uint8_t attr) { background_ = attr; }
  // Or a routine that draws again what lies beneath such a window, given
  // the cells it leaves (the frame and shadow it covered).
  using Uncover = std::function<void(const CellRect&)>;
  void SetUncover(Uncover uncover) { uncover_ = std::move(uncover); }

  // Headers: returns the header's number (from 1) for SetHeaderText.
  int AddHeader(std::string_view text, HeaderPlace place);
  int AddHeader(std::string_view text, HeaderPlace place, uint8_t attr);
  // A text centred in `width` columns whose first cell is `dx` columns right
  // of and `dy` rows below the frame's top-left corner (negative: left, up).
  int AddHeaderAt(std::string_view text, int dx, int dy, int width, uint8_t attr);
  bool SetHeaderText(int number, std::string_view text);

  FrameItems& Items() { return items_; }
  int AddFrameItem(const FrameItem& item) { return items_.Add(item); }
  bool SetFrameItemText(int number, std::string_view text) { return items_.SetText(number, text); }
  void AddHotSpot(Side side, uint8_t code) { items_.AddSide(side, code); }

  // At most one bar on each of the two sides; adding one again replaces it.
  ScrollBar& AddScrollBar(Side side, int fromStart, int fromEnd, ScrollBarChars chars, uint8_t barAttr,
                          uint8_t sliderAttr);
  ScrollBar* VerticalBar() { return vBar_.get(); }
  ScrollBar* HorizontalBar() { return hBar_.get(); }

  // Where the whole frame may go by moving, resizing and zooming (also the
  // rectangle a zoomed window takes), and its smallest and largest size.
  void SetPosLimits(const CellRect& limits);
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  const CellRect& PosLimits() const { return limits_; }

  // Changes of place and size, held inside the limits; true when the window
  // is now where it was asked to be. A window on the screen is drawn anew.
  bool MoveTo(int x1, int y1);
  bool Resize(int width, int height);
  void Zoom();
  void Unzoom();
  void ToggleZoom();
  bool Zoomed() const { return zoomed_; }
  // After a change of text mode: moves and resizes the window (and its
  // limits) by as many columns and rows as the screen grew or shrank since
  // the window last looked.
  void AdaptToScreen();

  // Draws the window (saving what lies beneath first when it keeps it).
  // False, with nothing drawn, when the save area cannot be had.
  bool Draw();
  void DrawFrame();
  // Gives back the cells it covered (or blanks them) and its save area.
  void Erase();
  bool OnScreen() const { return onScreen_; }

  // Where a click at (col, row) fell.
  enum class Place : uint8_t { Outside, Interior, Frame, Shadow };
  Place PlaceOf(int col, int row) const;
  // Evaluates the last mouse button code at its place: carries out codes 7,
  // 8 and 9 (following the held button while it moves or resizes) and
  // returns the hot-spot code; FrameItemHit() tells which item it was.
  uint8_t EvaluateMouse();
  uint8_t LastHotSpot() const { return lastHotSpot_; }
  int FrameItemHit() const { return lastItem_; }
  // The table whose pointer shapes show while the window is dragged.
  void SetPointerTable(const CommandTable* table) { pointerTable_ = table; }

 protected:
  // The inside; a list draws its items here.
  virtual void DrawInterior();
  // Called after the window changed place or size, before it is drawn.
  virtual void Reshaped() {}
  // Where the scroll bars stand; a list sets their values here.
  virtual void UpdateScrollBars() {}

 private:
  struct Header {
    std::string text;
    HeaderPlace place;
    uint8_t attr;
    bool free = false;
    int dx = 0, dy = 0, width = 0;
  };

  CellRect Covered(const CellRect& frame) const;  // frame plus shadow, on the screen
  CellRect Fit(CellRect r) const;
  bool Reshape(const CellRect& to);
  void DrawHeaders();
  void DrawShadow();
  void FollowDrag(bool resize);

  CellRect frame_{};
  uint16_t options_ = winopt::kFramed;
  ColorSet colors_{};
  FrameLines lines_ = kDoubleLines;
  uint8_t frameAttr_ = 0x07;
  bool hasAlt_ = false;
  FrameLines altLines_ = kSingleLines;
  uint8_t altAttr_ = 0x07;
  bool active_ = true;
  uint8_t background_ = 0x07;
  Uncover uncover_;
  std::vector<Header> headers_;
  FrameItems items_;
  std::unique_ptr<ScrollBar> vBar_, hBar_;
  CellRect limits_{};
  int minW_ = 3, minH_ = 3, maxW_ = 255, maxH_ = 255;
  bool zoomed_ = false;
  CellRect unzoomed_{};
  int adaptedW_ = 80, adaptedH_ = 25;
  bool onScreen_ = false;
  SavedArea saved_;
  uint8_t lastHotSpot_ = 0;
  int lastItem_ = 0;
  const CommandTable* pointerTable_ = nullptr;
};

}  // namespace kit
