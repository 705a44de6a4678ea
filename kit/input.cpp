#include "kit/input.h"

#include "kit/keys.h"
#include "pc/bios/keyboard.h"
#include "pc/mouse/mouse.h"
#include "pc/video/video.h"

#include <vector>

namespace kit {

namespace {
// A BIOS tick: how long a held button waits before its code repeats, so a
// reader looping on a held button does not spin.
constexpr int kRepeatMs = 55;

int gRow = 0, gCol = 0;  // 1-based; 0 before any button code
bool gLastWasHeld = false;
uint16_t gPending = 0;  // a press seen by KeyOrButtonPressed
// Buttons still held from a click that was acted on: they give no code
// until they are let go, or pressed again.
uint8_t gLetGo = 0;
std::vector<void (*)()> gDeferred;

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
    gLetGo &= uint8_t(~ev.button);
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
  gLetGo &= st.buttons;
  uint16_t c = CodeForButtons(uint8_t(st.buttons & ~gLetGo));
  if (c == 0) return false;
  gRow = st.row + 1;
  gCol = st.col + 1;
  code = c;
  return true;
}
}  // namespace

void Defer(void (*work)()) { gDeferred.push_back(work); }

void RunDeferredWork() {
  if (gDeferred.empty()) return;
  // The screen as it stands is what the user waits for; the work comes after.
  pc::FlushScreen();
  std::vector<void (*)()> work;
  work.swap(gDeferred);
  for (auto* w : work) w();
}

uint16_t ReadKeyOrButton() {
  RunDeferredWork();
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
  uint8_t held = pc::MouseGetStatus().buttons;
  gLetGo &= held;
  return (held & ~gLetGo) != 0;
}

bool MouseInstalled() { return pc::MousePresent(); }

void InitMouse() {
  int buttons = 0;
  if (!pc::MouseReset(buttons)) return;
  // The reset leaves the pointer hidden (its counter at -1).
  pc::MouseShow();
  gPending = 0;
  gLetGo = 0;
  gRow = gCol = 0;
}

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

void LetGoHeldButtons() {
  if (pc::MousePresent()) gLetGo = pc::MouseGetStatus().buttons;
}

void FlushMouseQueue() {
  gPending = 0;
  if (!pc::MousePresent()) return;
  pc::MouseClearEvents();
  LetGoHeldButtons();
}

void WaitForButtonRelease() {
  gPending = 0;
  if (!pc::MousePresent()) return;
  for (;;) {
    pc::PollInput();
    // Events still queued would end every wait at once.
    pc::MouseClearEvents();
    if (pc::MouseGetStatus().buttons == 0) break;
    // A key waiting would end every wait at once too; and a release that
    // never comes (a terminal that lost it) must not keep the key from
    // being read.
    if (pc::KeyPressed()) {
      LetGoHeldButtons();
      break;
    }
    pc::WaitForInput(-1);
  }
}

uint16_t ReadKeyOnly() {
  // A reader without the mouse has no use for its events: clicks made
  // while it waited are not left for the next reader.
  RunDeferredWork();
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
