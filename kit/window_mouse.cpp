// What a left click on a window does: the hot spots the window acts on
// itself, and following the held button while the window is dragged.
#include "kit/input.h"
#include "kit/window.h"
#include "kit/window_drag.h"
#include "pc/bios/keyboard.h"
#include "pc/mouse/mouse.h"

namespace kit {

bool NextDragCell(int& col, int& row) {
  for (;;) {
    pc::PollInput();
    pc::MouseEvent ev;
    if (pc::MouseNextEvent(ev)) {
      col = ev.col + 1;
      row = ev.row + 1;
      if (ev.kind == pc::MouseEvent::Release && !(ev.buttons & pc::button::kLeft)) return false;
      return true;
    }
    pc::MouseStatus st = pc::MouseGetStatus();
    if (!(st.buttons & pc::button::kLeft)) return false;
    if (st.col + 1 != col || st.row + 1 != row) {
      col = st.col + 1;
      row = st.row + 1;
      return true;
    }
    // A key ends the drag as a release would: a release the terminal never
    // sent must not keep the key waiting (every wait would end at once).
    if (pc::KeyPressed()) {
      LetGoHeldButtons();
      return false;
    }
    pc::WaitForInput(-1);
  }
}

uint8_t Window::EvaluateMouse() {
  int col = MouseCol(), row = MouseRow();
  lastItem_ = 0;
  lastHotSpot_ = hotspot::kNone;
  if (Framed() && PlaceOf(col, row) == Place::Frame) lastHotSpot_ = items_.HitTest(frame_, col, row, lastItem_);
  switch (lastHotSpot_) {
    case hotspot::kMove: FollowDrag(false); break;
    case hotspot::kResize: FollowDrag(true); break;
    case hotspot::kZoom:
      ToggleZoom();
      WaitForButtonRelease();
      break;
    default:
      // A held button would give the same click again and again.
      WaitForButtonRelease();
      break;
  }
  return lastHotSpot_;
}

void Window::FollowDrag(bool resize) {
  if (!MouseInstalled()) return;
  int startCol = MouseCol(), startRow = MouseRow();
  CellRect start = frame_;
  if (pointerTable_) ShowPointerShape(*pointerTable_, resize ? PointerUse::Resize : PointerUse::Move);
  int col = startCol, row = startRow;
  bool held = true;
  while (held) {
    int lastCol = col, lastRow = row;
    held = NextDragCell(col, row);
    if (col == lastCol && row == lastRow) continue;
    int dc = col - startCol, dr = row - startRow;
    if (resize) Resize(start.Width() + dc, start.Height() + dr);
    else MoveTo(start.x1 + dc, start.y1 + dr);
  }
  // A window dragged out of its zoom is a window of its own size again.
  if (zoomed_ && !(frame_ == start)) zoomed_ = false;
  if (pointerTable_) ShowPointerShape(*pointerTable_, PointerUse::Normal);
}

}  // namespace kit
