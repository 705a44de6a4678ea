// What both panes share: their colours from the configuration block, the
// frame items every pane carries, the alternate frame and the limits within
// which the mouse may move and resize them.
#pragma once

#include "kit/colors.h"
#include "kit/window.h"
#include "settings/config_block.h"

namespace kvn {

kit::ColorSet PaneColors();
kit::CellRect RectOf(const WindowRect& rect);
WindowRect WindowRectOf(const kit::CellRect& rect);

// The zoom item is 18h while the pane has its own size and 12h zoomed.
constexpr char kUnzoomedMark = '\x18';
constexpr char kZoomedMark = '\x12';

// The zoom, close, move and resize items, the single-line alternate frame,
// the move and resize limits. Returns the number the pack gave the zoom item.
int AddCommonPaneFrame(kit::Window& pane);

// The attribute of the first scroll bar of each pane.
uint8_t FirstScrollBarAttr();

}  // namespace kvn
