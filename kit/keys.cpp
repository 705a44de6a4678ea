#include "kit/keys.h"

namespace kit::key {

namespace {
// clang-format off
// Scan codes of the letter keys A..Z on a US keyboard.
constexpr uint8_t kLetterScan[26] = {
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}
}  // namespace

uint16_t Ctrl(char letter) {
  int i = LetterIndex(letter);
  if (i < 0) return 0;
  return uint16_t(kLetterScan[i] << 8 | (i + 1));
}

uint16_t Alt(char letter) {
  int i = LetterIndex(letter);
  if (i < 0) return 0;
  return uint16_t(kLetterScan[i] << 8);
}

}  // namespace kit::key
