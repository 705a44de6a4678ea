// What the consoles hand on: decoded terminal input to the BIOS keyboard
// buffer, the shift flags, the mouse driver and the break interrupts.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/internal/keyboard/decoder.h"

namespace pc::internal {

// The PC's own keys for the lock states a terminal does not send.
constexpr uint16_t kCapsLockKey = 0x8800;     // Shift+F12
constexpr uint16_t kNumLockKey = 0x8A00;      // Ctrl+F12
constexpr uint16_t kScrollLockKey = 0x8C00;   // Alt+F12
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
