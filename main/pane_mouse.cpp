#include "main/pane_mouse.h"

#include "core/command_registry.h"
#include "core/main_state.h"
#include "kit/input.h"
#include "main/command_handlers.h"
#include "main/command_loop.h"
#include "main/pull_down.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/panes_frame.h"

namespace kvn {

void RefreshZoomIndicator(kit::Window& pane, int zoomItem) { ShowZoomState(pane, zoomItem); }

namespace {
kit::Window* OtherPane(const kit::Window& pane) {
  if (&pane == static_cast<kit::Window*>(FilePane())) return TreePane();
  return FilePane();
}

// A pane that grew, shrank or moved may have drawn over the other one or
// left it half covered: the other is drawn again beneath it.
void RedrawBoth(kit::Window& pane) {
  kit::Window* other = OtherPane(pane);
  if (other && other->OnScreen()) other->Draw();
  pane.Draw();
}
}  // namespace

void ToggleZoom(kit::Window& pane, int zoomItem) {
  pane.ToggleZoom();
  RefreshZoomIndicator(pane, zoomItem);
  RedrawBoth(pane);
}

namespace {
int ZoomItemOf(kit::Window& pane, bool filePane) {
  if (filePane) return FilePane() ? FilePane()->ZoomItem() : 0;
  return TreePane() ? TreePane()->ZoomItem() : 0;
}

// The frame items' actions: the file pane's are tried in the order 9, 14,
// 13, 12, 11, 10 and at most one applies; the tree pane has 9 and 14. The
// pack has zoomed the pane already; every other item does the work of its
// command, for the pane it is on.
void RunFrameItem(kit::Window& pane, bool filePane, uint8_t code) {
  if (code == hotspot::kZoomItem) {
    RefreshZoomIndicator(pane, ZoomItemOf(pane, filePane));
    pane.DrawFrame();
    return;
  }
  const PaneItemInfo* item = FindPaneItem(code);
  const uint8_t from = filePane ? pane::kFile : pane::kTree;
  if (!item || item->command == 0 || (item->panes & from) == 0) return;
  DispatchCommand(item->command, from);
}
}  // namespace

void HandlePaneMouse(kit::Window& pane, bool filePane) {
  const kit::CellRect before = pane.Frame();
  uint8_t code = pane.EvaluateMouse();
  if (!(pane.Frame() == before)) RedrawBoth(pane);
  RunFrameItem(pane, filePane, code);

  // Moves and resizes reach the program file with the next store. A zoomed
  // pane fills the screen only for now: storing that would leave it full
  // size at the next start with no smaller size to go back to. Dragging a
  // zoomed pane ends its zoom, so its own place is the one already kept.
  if (!pane.Zoomed()) (filePane ? Config().FileWindow : Config().TreeWindow) = WindowRectOf(pane.Frame());

  const kit::CellRect outer = pane.Frame();
  MainState& state = Main();
  state.PaneRect[0] = uint8_t(outer.x1);
  state.PaneRect[1] = uint8_t(outer.y1);
  state.PaneRect[2] = uint8_t(outer.x2);
  state.PaneRect[3] = uint8_t(outer.y2);

  const int col = kit::MouseCol(), row = kit::MouseRow();
  kit::Window* other = OtherPane(pane);
  if (other && !outer.Contains(col, row) && other->Interior().Contains(col, row))
    SetActivePane(filePane ? ActivePane::Tree : ActivePane::File);
  // The title rows are the pull-down menu's.
  if (row >= 1 && row <= 2 && col >= 1 && col <= 80) ShowPullDownMenu();
}

}  // namespace kvn
