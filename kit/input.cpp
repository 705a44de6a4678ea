#include "kit/input.h"

#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/mouse/mouse.h"

namespace kit {

namespace {
// A BIOS tick: how long a held button waits before its code repeats, so a
// reader looping on a held button does not spin.
constexpr int kRepeatMs = 55;

int gRow = 0, gCol = 0;       // 1-based; 0 before any button code
bool gLastWasHeld = false;
uint16_t gPending = 0;        // a press seen by KeyOrButtonPressed

uint16_t CodeForButtons(uint8_t buttons) {
  bool left = buttons & pc::button::kLeft, right = buttons & pc::button::kRight;
  if (left && right) return key::kMouseBoth;
  if (left) return key::kMouseLeft;
  if (right) return key::kMouseRight;
  if (buttons & pc::button::kMiddle) return key::kMouseMiddle;
  return 0;
}

// A press waiting in the driver's queue; releases and moves before it are
// passed over.
bool TakeQueuedPress(uint16_t& code) {
  pc::MouseEvent ev;
  while (pc::MouseNextEvent(ev)) {
    if (ev.kind != pc::MouseEvent::Press) continue;
    uint16_t c = CodeForButtons(ev.buttons ? ev.buttons : ev.button);
    if (c == 0) continue;
    gRow = ev.row + 1;
    gCol = ev.col + 1;
    code = c;
    return true;
  }
  return false;
}

bool HeldButton(uint16_t& code) {
  pc::MouseStatus st = pc::MouseGetStatus();
  uint16_t c = CodeForButtons(st.buttons);
  if (c == 0) return false;
  gRow = st.row + 1;
  gCol = st.col + 1;
  code = c;
  return true;
}
}  // namespace

uint16_t ReadKeyOrButton() {
  for (;;) {
    pc::PollInput();
    uint16_t code = 0;
    if (gPending != 0) {
      code = gPending;
      gPending = 0;
      gLastWasHeld = false;
      return code;
    }
    bool mouse = pc::MousePresent();
    if (mouse && TakeQueuedPress(code)) {
      gLastWasHeld = false;
      return code;
    }
    if (pc::KeyPressed()) {
      gLastWasHeld = false;
      return pc::ReadKey();
    }
    if (mouse && HeldButton(code)) {
      if (gLastWasHeld && pc::WaitForInput(kRepeatMs)) continue;
      gLastWasHeld = true;
      return code;
    }
    gLastWasHeld = false;
    pc::WaitForInput(-1);
  }
}

bool KeyOrButtonPressed() {
  pc::PollInput();
  if (gPending != 0 || pc::KeyPressed()) return true;
  if (!pc::MousePresent()) return false;
  uint16_t code = 0;
  // The driver's queue cannot be peeked: a press taken from it here waits
  // in gPending for the next read.
  if (TakeQueuedPress(code)) {
    gPending = code;
    return true;
  }
  return pc::MouseGetStatus().buttons != 0;
}

bool MouseInstalled() { return pc::MousePresent(); }

void ShowMouse() {
  if (pc::MousePresent()) pc::MouseShow();
}

void HideMouse() {
  if (pc::MousePresent()) pc::MouseHide();
}

int MouseRow() {
  if (gRow == 0) return pc::MouseGetStatus().row + 1;
  return gRow;
}

int MouseCol() {
  if (gCol == 0) return pc::MouseGetStatus().col + 1;
  return gCol;
}

bool MouseInside(int x1, int y1, int x2, int y2) {
  int row = MouseRow(), col = MouseCol();
  return col >= x1 && col <= x2 && row >= y1 && row <= y2;
}

void FlushMouseQueue() {
  gPending = 0;
  if (pc::MousePresent()) pc::MouseClearEvents();
}

void WaitForButtonRelease() {
  if (!pc::MousePresent()) return;
  for (;;) {
    pc::PollInput();
    // Events still queued would end every wait at once.
    pc::MouseClearEvents();
    if (pc::MouseGetStatus().buttons == 0) break;
    pc::WaitForInput(kRepeatMs);
  }
  gPending = 0;
}

uint16_t ReadKeyOnly() {
  // A reader without the mouse has no use for its events: clicks made
  // while it waited are not left for the next reader.
  uint16_t key = pc::ReadKey();
  FlushMouseQueue();
  return key;
}

void SetTextPointer(uint16_t screenMask, uint16_t cursorMask) {
  if (pc::MousePresent()) pc::MouseSetTextPointer(screenMask, cursorMask);
}

void SetMouseWindow(int x1, int y1, int x2, int y2) {
  if (pc::MousePresent()) pc::MouseSetRange(y1 - 1, x1 - 1, y2 - 1, x2 - 1);
}

}  // namespace kit
