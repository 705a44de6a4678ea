// PC key codes (scan code in the high byte, character in the low byte) of
// a US keyboard, for the keys a terminal can tell us about.
#pragma once

#include <cstdint>

#include "pc/bios/keyboard.h"

namespace pc {

// The scan code of the key that gives this ASCII character; 0 when none.
uint8_t ScanCodeOf(uint8_t ch);
// A character as typed: letters, digits, punctuation, space and the
// control characters a terminal sends for Ctrl+key.
uint16_t CharKey(uint8_t ch);
// Alt with the key that gives `ch` (character 0); 0 when the PC has none.
uint16_t AltKey(uint8_t ch);

// The keys of the cursor block and the function keys.
enum class Special : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Center,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};
// The code of a special key with the modifiers held (mod:: bits).
uint16_t SpecialKey(Special key, uint8_t mods);

}  // namespace pc
