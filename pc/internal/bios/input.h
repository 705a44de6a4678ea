// What the consoles hand the BIOS: decoded terminal input for the keyboard
// buffer, the shift flags and the break interrupts, and the mouse reports,
// which go on to the mouse driver. The BIOS owns the line; the consoles
// never touch its state themselves.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/mouse/mouse.h"

namespace pc {

struct InputEvent {
  enum Kind : uint8_t { Key, Mouse, Locks } kind = Key;
  uint16_t key = 0;      // Key: the PC key code
  uint8_t mods = 0;      // Key, Mouse: mod:: bits held with it, when the terminal says
  MouseEvent mouse;      // Mouse
  uint8_t locks = 0;     // Locks: shift::kCapsLock / kNumLock / kScrollLock states
  uint8_t lockMask = 0;  // Locks: which of them the terminal reported
};

}  // namespace pc

namespace pc::internal {

// The PC's own keys for the lock states a terminal does not send.
constexpr uint16_t kCapsLockKey = 0x8800;    // Shift+F12
constexpr uint16_t kNumLockKey = 0x8A00;     // Ctrl+F12
constexpr uint16_t kScrollLockKey = 0x8C00;  // Alt+F12
// Ctrl+\ stands for Ctrl+Break, which terminals do not send.
constexpr uint16_t kBreakKey = 0x2B1C;

// Keys that do not fit in the BIOS buffer wait, in order, and move in as
// the buffer makes room (each read or poll of the keyboard); past
// kWaitingKeysLimit waiting keys are dropped. Lock reports wait in line with
// the keys, so each key meets the lock states it was typed with.
constexpr size_t kWaitingKeysLimit = 4096;
void DeliverInput(const InputEvent& event);
void DeliverInput(const std::vector<InputEvent>& events);
void MoveWaitingKeys();
size_t KeysWaiting();
// Type-ahead thrown away: the waiting keys go too.
void DropWaitingKeys();

}  // namespace pc::internal
