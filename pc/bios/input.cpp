#include "pc/internal/bios/input.h"

#include <deque>

#include "pc/bios/keyboard.h"
#include "pc/internal/bios/keyboard_state.h"
#include "pc/internal/machine/vectors_internal.h"
#include "pc/internal/mouse/mouse_state.h"

namespace pc::internal {
namespace {

constexpr uint8_t kHeldBits = shift::kRightShift | shift::kLeftShift | shift::kCtrl | shift::kAlt;
constexpr int kBufferKeys = (kKbdBufferEnd - kKbdBufferStart) / 2 - 1;

// Keys typed faster than the program reads them (a paste, a fast typist)
// wait here, in order and each with the modifiers and lock states it came
// with, and go into the BIOS buffer as it makes room, the way a keyboard
// controller holds a key until the BIOS takes it. Past this many the
// keyboard drops them.
std::deque<InputEvent> waiting;

// The shift, Ctrl and Alt bits tell what was held with the last key or
// mouse report; a terminal never says when a modifier is let go.
void SetHeld(uint8_t mods) {
  uint8_t flags = ShiftFlags() & uint8_t(~kHeldBits);
  if (mods & mod::kShift) flags |= shift::kLeftShift;
  if (mods & mod::kCtrl) flags |= shift::kCtrl;
  if (mods & mod::kAlt) flags |= shift::kAlt;
  SetShiftFlags(flags);
}

void Toggle(uint8_t bit) { SetShiftFlags(ShiftFlags() ^ bit); }

bool IsLockKey(uint16_t code) { return code == kCapsLockKey || code == kNumLockKey || code == kScrollLockKey; }

// A key that goes into the buffer needs a place there; lock keys and lock
// reports only change the shift flags.
bool Fits(const InputEvent& event) {
  return event.kind != InputEvent::Key || IsLockKey(event.key) || KeysBuffered() < kBufferKeys;
}

void DeliverKey(uint16_t code, uint8_t mods) {
  SetHeld(mods);
  switch (code) {
    case kCapsLockKey: Toggle(shift::kCapsLock); return;
    case kNumLockKey: Toggle(shift::kNumLock); return;
    case kScrollLockKey: Toggle(shift::kScrollLock); return;
    case kBreakKey:
      // The BIOS puts 0000h in the buffer (INT 1Bh was raised on arrival).
      StuffKey(0x0000);
      return;
    case 0x5200: Toggle(shift::kInsert); break;  // Ins also toggles the insert state
    default: break;
  }
  StuffKey(code);
  if (code == 0x2E03) RaiseInterrupt(0x23);
}

void Apply(const InputEvent& event) {
  if (event.kind == InputEvent::Key) DeliverKey(event.key, event.mods);
  else SetShiftFlags(uint8_t((ShiftFlags() & ~event.lockMask) | (event.locks & event.lockMask)));
}

}  // namespace

void DeliverInput(const InputEvent& event) {
  if (event.kind == InputEvent::Mouse) {
    SetHeld(event.mods);
    MouseInput(event.mouse);
    return;
  }
  // A break interrupts at once, whatever is still waiting to be read.
  if (event.kind == InputEvent::Key && event.key == kBreakKey) RaiseInterrupt(0x1B);
  MoveWaitingKeys();
  if (waiting.empty() && Fits(event)) Apply(event);
  else if (waiting.size() < kWaitingKeysLimit) waiting.push_back(event);
}

void DeliverInput(const std::vector<InputEvent>& events) {
  for (const auto& e : events) DeliverInput(e);
}

void MoveWaitingKeys() {
  // Taken off first: the interrupt a key raises may read the keyboard.
  while (!waiting.empty() && Fits(waiting.front())) {
    InputEvent event = waiting.front();
    waiting.pop_front();
    Apply(event);
  }
}

size_t KeysWaiting() { return waiting.size(); }

void DropWaitingKeys() { waiting.clear(); }

}  // namespace pc::internal
