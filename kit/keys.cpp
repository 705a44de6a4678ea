/*
 * Builds the key codes of Ctrl and Alt with a letter, and turns a key code back into a readable
 * name such as Shift+F3. Name tries the exact codes first and then goes by the character byte:
 * zero means a function key or Alt with a letter, 1 to 26 may be Ctrl with a letter, and printable
 * characters name themselves. A code that fits none of these gives an empty name.
 */
#include "kit/keys.h"

#include <string_view>

namespace kit::key {

namespace {
// clang-format off
// Scan codes of the letter keys A..Z on a US keyboard.
constexpr uint8_t kLetterScan[26] = {
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

// clang-format off
// Keys named by a word          code         name
struct NamedKey {
  uint16_t code;
  std::string_view name;
};
constexpr NamedKey kNamedKeys[] = {
  {kEnter,     "Enter"},  {kEsc,   "Esc"},   {kBackspace, "Backspace"},
  {kTab,       "Tab"},    {kShiftTab, "Shift+Tab"}, {kSpace, "Space"},
  {kUp,        "Up"},     {kDown,  "Down"},  {kLeft,  "Left"},  {kRight, "Right"},
  {kHome,      "Home"},   {kEnd,   "End"},   {kPgUp,  "PgUp"},  {kPgDn,  "PgDn"},
  {kIns,       "Ins"},    {kDel,   "Del"},
  {kCtrlLeft,  "Ctrl+Left"}, {kCtrlRight, "Ctrl+Right"}, {kCtrlHome, "Ctrl+Home"},
  {kCtrlEnd,   "Ctrl+End"},  {kCtrlPgUp,  "Ctrl+PgUp"},  {kCtrlPgDn, "Ctrl+PgDn"},
};

// Function keys: the scan code of F1 (and of F11) in each shift state.
struct FunctionRow {
  uint8_t f1, f11;
  std::string_view prefix;
};
constexpr FunctionRow kFunctionRows[] = {
  {0x3B, 0x85, ""}, {0x54, 0x87, "Shift+"}, {0x5E, 0x89, "Ctrl+"}, {0x68, 0x8B, "Alt+"},
};
// clang-format on

int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}
}  // namespace

// C has index 2, so its scan code 0x2E goes high and character 3 low, giving 0x2E03. A non-letter
// gives 0.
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

std::string Name(uint16_t code) {
  for (const NamedKey& k : kNamedKeys)
    if (k.code == code) return std::string(k.name);
  const uint8_t scan = ScanOf(code), ch = CharOf(code);
  if (ch == 0) {
    for (const FunctionRow& row : kFunctionRows) {
      // 0x5600 has scan code 0x56, two past the Shift row's 0x54, so it becomes Shift+F3.
      if (scan >= row.f1 && scan < row.f1 + 10) return std::string(row.prefix) + "F" + std::to_string(scan - row.f1 + 1);
      if (scan == row.f11 || scan == row.f11 + 1) return std::string(row.prefix) + "F" + std::to_string(scan - row.f11 + 11);
    }
    for (int i = 0; i < 26; ++i)
      if (kLetterScan[i] == scan) return std::string("Alt+") + char('A' + i);
    return {};
  }
  // The scan code must be the letter's own: 0x320D is Ctrl+M, but character 13 from another key
  // gets no name here.
  if (ch >= 1 && ch <= 26 && kLetterScan[ch - 1] == scan) return std::string("Ctrl+") + char('A' + ch - 1);
  if (ch > 0x20 && ch < 0x7F) return std::string(1, ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : char(ch));
  return {};
}

}  // namespace kit::key
