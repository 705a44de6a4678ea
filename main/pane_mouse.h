// What the loop does with a click a pane left to it: on the frame items,
// on the title rows, into the other pane.
#pragma once

#include <cstdint>

#include "kit/window.h"

namespace kvn {

// The zoom item follows the pane's state: 12h zoomed, 18h at its own size.
void RefreshZoomIndicator(kit::Window& pane, int zoomItem);
// Zooms the pane or gives it its own size back, and shows which.
void ToggleZoom(kit::Window& pane, int zoomItem);

// For the pane that returned the mouse command (`filePane` tells which):
// lets the pack act on the click, runs the frame item's action, keeps the
// pane's rectangle for the next store, and moves the focus to the other
// pane when the click went into it.
void HandlePaneMouse(kit::Window& pane, bool filePane);

}  // namespace kvn
