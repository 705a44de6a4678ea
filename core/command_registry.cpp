/*
 * Looks up commands by key and converts between key codes and the names shown to the user. All
 * lookups are linear searches, of the registry's rows or of the small name table here, so the
 * first match wins. The two name functions mirror each other: a key's name, read back, gives the
 * same key, except that a small letter comes back as its capital.
 */
#include "core/command_registry.h"

#include <cctype>

namespace kvn {
namespace {
using namespace kit::key;

struct NamedKey {
  uint16_t key;
  std::string_view name;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
  {kEnter, "Enter"}, {kEsc, "Esc"},   {kTab, "Tab"},  {kShiftTab, "Shift+Tab"},
  {kSpace, "Space"}, {kIns, "Ins"},   {kDel, "Del"},  {kBackspace, "Backspace"},
  {kF1, "F1"}, {kF2, "F2"}, {kF3, "F3"}, {kF4, "F4"}, {kF5, "F5"},
  {kF6, "F6"}, {kF7, "F7"}, {kF8, "F8"}, {kF9, "F9"}, {kF10, "F10"},
  {kMouseLeft, "left button"}, {kMouseRight, "right button"},
  {kMouseMiddle, "middle button"}, {kMouseBoth, "both buttons"},
};
// clang-format on

// The letter key with this code in either case, or 0.
char LetterOf(uint16_t key, uint8_t ch) {
  // Scan code and character must both fit, so a key that shares just one of them with a letter
  // gives 0.
  for (int i = 0; i < 26; ++i)
    if (ScanOf(key) == kLetterScan[i] && (ch == 'A' + i || ch == 'a' + i)) return char('A' + i);
  return 0;
}

// Two keys are the same key of a set when they are equal, or when both are
// one plain letter in its two cases.
bool SameKey(uint16_t bound, uint16_t key, bool altSet) {
  if (bound == key) return true;
  // The ALT set compares whole key codes; matching either case is for the KEY set alone.
  if (altSet) return false;
  char a = LetterOf(bound, CharOf(bound)), b = LetterOf(key, CharOf(key));
  return a != 0 && a == b;
}

bool Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}
}  // namespace

// When two rows bind the same key, the earlier row gets it.
std::optional<uint16_t> CommandOfKey(uint16_t key, bool altSet) {
  for (const CommandInfo& row : Commands())
    for (uint16_t bound : altSet ? row.altKeys : row.plainKeys)
      if (SameKey(bound, key, altSet)) return row.code;
  return std::nullopt;
}

std::string KeyName(uint16_t key) {
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return std::string(k.name);
  for (int i = 0; i < 26; ++i) {
    const char letter = char('A' + i);
    if (key == Ctrl(letter)) return std::string("Ctrl+") + letter;
    if (key == Alt(letter)) return std::string("Alt+") + letter;
  }
  // Both cases give the capital, so the keys for q and Q are both named "Q".
  if (char letter = LetterOf(key, CharOf(key))) return std::string(1, letter);
  return std::string();
}

uint16_t KeyOfName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (Equal(k.name, name)) return k.key;
  // The name must be the prefix plus exactly one letter: "alt+l" gives L, while "Ctrl+" and
  // "Ctrl+1" give 0.
  auto letterAfter = [&](std::string_view prefix) -> char {
    if (name.size() != prefix.size() + 1 || !Equal(name.substr(0, prefix.size()), prefix)) return 0;
    return LetterIndex(name.back()) < 0 ? 0 : char(std::toupper(uint8_t(name.back())));
  };
  if (char letter = letterAfter("Ctrl+")) return Ctrl(letter);
  if (char letter = letterAfter("Alt+")) return Alt(letter);
  if (name.size() == 1 && LetterIndex(name[0]) >= 0) return Letter(char(std::toupper(uint8_t(name[0]))));
  return 0;
}

}  // namespace kvn
