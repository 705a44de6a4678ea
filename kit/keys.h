// PC key codes the pack binds by name: scan code in the high byte, the
// character in the low byte. Mouse buttons come through the same channel.
#pragma once

#include <cstdint>

namespace kit::key {

// clang-format off
constexpr uint16_t kEnter      = 0x1C0D, kEsc        = 0x011B, kBackspace = 0x0E08,
                   kTab        = 0x0F09, kShiftTab   = 0x0F00, kSpace     = 0x3920;
constexpr uint16_t kUp         = 0x4800, kDown       = 0x5000, kLeft      = 0x4B00,
                   kRight      = 0x4D00, kHome       = 0x4700, kEnd       = 0x4F00,
                   kPgUp       = 0x4900, kPgDn       = 0x5100, kIns       = 0x5200,
                   kDel        = 0x5300;
constexpr uint16_t kCtrlLeft   = 0x7300, kCtrlRight  = 0x7400, kCtrlHome  = 0x7700,
                   kCtrlEnd    = 0x7500, kCtrlPgUp   = 0x8400, kCtrlPgDn  = 0x7600;
constexpr uint16_t kF1  = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00,
                   kF6  = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400;
// Ctrl+Break as the BIOS leaves it in the buffer.
constexpr uint16_t kCtrlBreak  = 0x0000;

// The mouse buttons, returned for as long as they are held.
constexpr uint16_t kMouseLeft  = 0xEF00, kMouseRight = 0xEE00,
                   kMouseBoth  = 0xED00, kMouseMiddle = 0xEC00;
// clang-format on

// clang-format off
// Scan codes of the letter keys A..Z on a US keyboard.
constexpr uint8_t kLetterScan[26] = {
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

// 0..25 for a letter of either case, -1 for anything else.
constexpr int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}
// Ctrl+letter: the control character with the letter's scan code.
constexpr uint16_t Ctrl(char letter) {
  int i = LetterIndex(letter);
  return i < 0 ? 0 : uint16_t(kLetterScan[i] << 8 | (i + 1));
}
// Alt+letter: the letter's scan code with character 0.
constexpr uint16_t Alt(char letter) {
  int i = LetterIndex(letter);
  return i < 0 ? 0 : uint16_t(kLetterScan[i] << 8);
}
// The letter key as typed, in the case given: its scan code and the letter.
constexpr uint16_t Letter(char letter) {
  int i = LetterIndex(letter);
  return i < 0 ? 0 : uint16_t(kLetterScan[i] << 8 | uint8_t(letter));
}
constexpr uint8_t CharOf(uint16_t code) { return uint8_t(code & 0xFF); }
constexpr uint8_t ScanOf(uint16_t code) { return uint8_t(code >> 8); }
constexpr bool IsMouseCode(uint16_t code) {
  return code == kMouseLeft || code == kMouseRight || code == kMouseBoth || code == kMouseMiddle;
}

}  // namespace kit::key
