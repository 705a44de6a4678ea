#include "pc/mouse/mouse.h"

#include <algorithm>
#include <deque>

#include "pc/internal/mouse/mouse_state.h"
#include "pc/internal/video/screen_state.h"
#include "pc/video/video.h"

namespace pc {
namespace {

constexpr size_t kQueueLimit = 32;  // a driver's queue is small; the oldest goes first
constexpr uint16_t kDefaultScreenMask = 0x77FF, kDefaultCursorMask = 0x7700;

struct Driver {
  bool present = false;
  int counter = -1;  // shown at 0 and above
  int row = 0, col = 0;
  uint8_t buttons = 0;
  int top = 0, left = 0, bottom = 24, right = 79;
  uint16_t screenMask = kDefaultScreenMask, cursorMask = kDefaultCursorMask;
  std::deque<MouseEvent> queue;
  MouseHook hook;
};

Driver driver;

// std::clamp needs the low limit not to exceed the high one, so whatever sets the range must keep
// it in order.
void Clamp(int& row, int& col) {
  row = std::clamp(row, driver.top, driver.bottom);
  col = std::clamp(col, driver.left, driver.right);
}

// The limits are inclusive, hence the minus one: 25 rows give 0 to 24. They are read once here and
// do not follow a later change of screen size.
void WholeScreen() {
  driver.top = 0;
  driver.left = 0;
  driver.bottom = ScreenRows() - 1;
  driver.right = ScreenCols() - 1;
}

}  // namespace

namespace internal {

void InitMouse(bool present) {
  driver = Driver{};
  driver.present = present;
  WholeScreen();
  driver.row = ScreenRows() / 2;
  driver.col = ScreenCols() / 2;
  SetPointerSource(MousePointer);
}

void ShutdownMouse() { driver = Driver{}; }

// The event is taken by value, so the queue and the hook both see the limited position and not the
// raw one.
void MouseInput(MouseEvent event) {
  if (!driver.present) return;
  Clamp(event.row, event.col);
  driver.row = event.row;
  driver.col = event.col;
  driver.buttons = event.buttons;
  // Moves update the position and reach the hook but are not queued, so a long drag cannot push
  // out a press or release.
  if (event.kind != MouseEvent::Move) {
    if (driver.queue.size() >= kQueueLimit) driver.queue.pop_front();
    driver.queue.push_back(event);
  }
  // A copy: the hook may remove itself.
  if (MouseHook hook = driver.hook) hook(event);
}

size_t MouseEventsQueued() { return driver.queue.size(); }

// The output arguments are left untouched when the pointer is hidden or no driver is present.
bool MousePointer(int& row, int& col, uint16_t& screenMask, uint16_t& cursorMask) {
  if (!driver.present || driver.counter < 0) return false;
  row = driver.row;
  col = driver.col;
  screenMask = driver.screenMask;
  cursorMask = driver.cursorMask;
  return true;
}

}  // namespace internal

bool MouseReset(int& buttons) {
  if (!driver.present) {
    buttons = 0;
    return false;
  }
  buttons = 3;
  driver.counter = -1;
  WholeScreen();
  driver.row = ScreenRows() / 2;
  driver.col = ScreenCols() / 2;
  driver.screenMask = kDefaultScreenMask;
  driver.cursorMask = kDefaultCursorMask;
  driver.queue.clear();
  driver.hook = nullptr;  // function 00h drops the program's event handler too
  return true;
}

bool MousePresent() { return driver.present; }

void MouseShow() {
  if (driver.counter < 0) ++driver.counter;  // the driver never counts above 0
}

// Hides add up: two from the shown state give -2, and it takes two calls of MouseShow to see the
// pointer again.
void MouseHide() { --driver.counter; }

bool MouseVisible() { return driver.present && driver.counter >= 0; }

MouseStatus MouseGetStatus() {
  MouseStatus status;
  status.row = driver.row;
  status.col = driver.col;
  status.buttons = driver.present ? driver.buttons : 0;
  return status;
}

// Moving the pointer this way queues no event and does not call the hook.
void MouseSetPosition(int row, int col) {
  Clamp(row, col);
  driver.row = row;
  driver.col = col;
}

void MouseSetRange(int top, int left, int bottom, int right) {
  // The driver swaps reversed limits and keeps them on the screen.
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  // Limiting both ends after the swap keeps their order. On 25 rows, 40 and 5 become 5 and 24.
  driver.top = std::clamp(top, 0, ScreenRows() - 1);
  driver.bottom = std::clamp(bottom, 0, ScreenRows() - 1);
  driver.left = std::clamp(left, 0, ScreenCols() - 1);
  driver.right = std::clamp(right, 0, ScreenCols() - 1);
  // A pointer left outside the new range moves to its nearest edge at once, without an event.
  Clamp(driver.row, driver.col);
}

void MouseSetTextPointer(uint16_t screenMask, uint16_t cursorMask) {
  driver.screenMask = screenMask;
  driver.cursorMask = cursorMask;
}

bool MouseNextEvent(MouseEvent& event) {
  if (driver.queue.empty()) return false;
  event = driver.queue.front();
  driver.queue.pop_front();
  return true;
}

void MouseClearEvents() { driver.queue.clear(); }

void MouseSetHook(MouseHook hook) { driver.hook = std::move(hook); }

MouseHook MouseGetHook() { return driver.hook; }

}  // namespace pc
