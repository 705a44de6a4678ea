#include "settings/panes_frame.h"

#include <algorithm>
#include <cstring>

#include "core/command_registry.h"
#include "kit/screen.h"

namespace kvn {

kit::ColorSet PaneColors() {
  kit::ColorSet colors;
  for (size_t i = 0; i < colors.size(); ++i) {
    colors[i] = {Config().Colors[i].color, Config().Colors[i].mono};
  }
  return colors;
}

kit::CellRect RectOf(const WindowRect& rect) { return {rect.x1, rect.y1, rect.x2, rect.y2}; }

WindowRect WindowRectOf(const kit::CellRect& rect) {
  auto byte = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {byte(rect.x1), byte(rect.y1), byte(rect.x2), byte(rect.y2)};
}

uint8_t FirstScrollBarAttr() { return kit::ColorMono(0xF0, 0x70); }

int AddCommonPaneFrame(kit::Window& pane) {
  uint8_t itemAttr = PairAttr(kHotSpotPair);
  // clang-format off
  //                                      corner                 offset text                  click    code
  int zoom = pane.AddFrameItem({kit::Corner::TopRight,    -1, std::string(1, kUnzoomedMark), -1, -1, hotspot::kZoomItem,  itemAttr});
  pane.AddFrameItem(          {kit::Corner::TopLeft,      0, "-",                            0,  0,  hotspot::kCloseItem, itemAttr});
  pane.AddFrameItem(          {kit::Corner::BottomRight,  0, "\xF0",                         0,  0,  kit::hotspot::kResize, itemAttr});
  // clang-format on
  pane.AddHotSpot(kit::Side::Top, kit::hotspot::kMove);
  pane.SetAltFrame(kit::kSingleLines, 0x07);
  // Start-up cuts a stored pane below row ScreenHeight - 3: a pane may not
  // go lower, or the place it was dragged to would lose a row at the next
  // start.
  pane.SetPosLimits({1, 3, kit::ScreenWidth(), kit::ScreenHeight() - 3});
  return zoom;
}

}  // namespace kvn
