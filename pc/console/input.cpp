#include "pc/internal/console/input.h"

#include "pc/bios/keyboard.h"
#include "pc/internal/devices.h"
#include "pc/keyboard/key_codes.h"
#include "pc/internal/mouse/mouse_state.h"

namespace pc::internal {
namespace {

constexpr uint8_t kHeldBits = shift::kRightShift | shift::kLeftShift | shift::kCtrl | shift::kAlt;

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

void DeliverKey(uint16_t code, uint8_t mods) {
  SetHeld(mods);
  switch (code) {
    case kCapsLockKey: Toggle(shift::kCapsLock); return;
    case kNumLockKey: Toggle(shift::kNumLock); return;
    case kScrollLockKey: Toggle(shift::kScrollLock); return;
    case kBreakKey:
      // The BIOS puts 0000h in the buffer and calls INT 1Bh.
      StuffKey(0x0000);
      RaiseInterrupt(0x1B);
      return;
    case 0x5200: Toggle(shift::kInsert); break;   // Ins also toggles the insert state
    default: break;
  }
  StuffKey(code);   // a full buffer drops it, as on a PC
  if (code == 0x2E03) RaiseInterrupt(0x23);
}

}  // namespace

void DeliverInput(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Key: DeliverKey(event.key, event.mods); break;
    case InputEvent::Mouse:
      SetHeld(event.mods);
      MouseInput(event.mouse);
      break;
    case InputEvent::Locks:
      SetShiftFlags(uint8_t((ShiftFlags() & ~event.lockMask) | (event.locks & event.lockMask)));
      break;
  }
}

void DeliverInput(const std::vector<InputEvent>& events) {
  for (const auto& e : events) DeliverInput(e);
}

}  // namespace pc::internal
