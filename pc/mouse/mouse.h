// The mouse driver (INT 33h) over the terminal's mouse reporting. Positions
// are text cells, 0-based (the driver's pixel coordinates divided by 8).
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

namespace button {
constexpr uint8_t kLeft = 0x01, kRight = 0x02, kMiddle = 0x04;
}

// INT 33h 00h: true when a driver is present; resets the counter to hidden
// (-1), the pointer to the screen centre, the range to the whole screen.
bool MouseReset(int& buttons);
bool MousePresent();

void MouseShow();  // 01h: counter + 1 (shown at 0)
void MouseHide();  // 02h: counter - 1
bool MouseVisible();

struct MouseStatus {
  int row = 0, col = 0;
  uint8_t buttons = 0;  // button:: bits held now
};
MouseStatus MouseGetStatus();             // 03h
void MouseSetPosition(int row, int col);  // 04h

// 07h/08h: the pointer stays inside these cells (inclusive, 0-based).
void MouseSetRange(int top, int left, int bottom, int right);

// 0Ah: the software text pointer. The cell under the pointer is shown as
// (cell AND screenMask) XOR cursorMask; the renderer draws it over the
// screen and never into video memory.
void MouseSetTextPointer(uint16_t screenMask, uint16_t cursorMask);

// The driver's queue of presses and releases.
struct MouseEvent {
  enum Kind : uint8_t { Press, Release, Move } kind = Press;
  uint8_t button = 0;   // the button:: bit that changed (0 for Move)
  uint8_t buttons = 0;  // buttons held after the event
  int row = 0, col = 0;
};
bool MouseNextEvent(MouseEvent& event);  // false when the queue is empty
void MouseClearEvents();

// 0Ch/14h: the program's event hook, called for every event as it arrives
// (with the event already queued). Removing it (an empty function) and
// installing it again is what a program does around a child.
using MouseHook = std::function<void(const MouseEvent&)>;
void MouseSetHook(MouseHook hook);
MouseHook MouseGetHook();

}  // namespace pc
