/*
 * Pads, trims, cuts, changes the case of and parses byte strings, one byte to a character. The
 * string results are fresh copies, so the caller's text is never altered. UpCase and LoCase search
 * one pair table from opposite sides, which makes them inverses for the letters in it, and the
 * whole-string and comparing routines build on them. ParseNumber relies on Trim for the blanks
 * around a number.
 */
#include "kit/strings.h"

#include <charconv>

namespace kit {

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string PadLeft(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out.append(text);
  return out;
}

std::string Center(std::string_view text, size_t width) {
  // Besides keeping long texts, this guards the unsigned subtraction below from wrapping. An odd
  // blank goes to the right: 3 characters in 6 get 1 in front and 2 behind.
  if (text.size() >= width) return std::string(text);
  std::string out((width - text.size()) / 2, ' ');
  out.append(text);
  return PadRight(out, width);
}

// Without the cast, codes from 80h up would be negative where char is signed and would be trimmed
// as blanks.
static bool IsBlankish(char c) { return uint8_t(c) <= 0x20; }

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlankish(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsBlankish(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

// The inner result is a temporary that lives until the outer call has made its own copy.
std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string CutTo(std::string_view text, size_t length) {
  return std::string(text.substr(0, std::min(length, text.size())));
}

namespace {

// clang-format off
// The letters of CP437 that have both cases in it, beside a to z.
//                                     small capital
constexpr uint8_t kAccentedPairs[][2] = {{0x81, 0x9A},   // u umlaut
                                         {0x82, 0x90},   // e acute
                                         {0x84, 0x8E},   // a umlaut
                                         {0x86, 0x8F},   // a ring
                                         {0x87, 0x80},   // c cedilla
                                         {0x91, 0x92},   // ae
                                         {0x94, 0x99},   // o umlaut
                                         {0xA4, 0xA5}};  // n tilde
// clang-format on

}  // namespace

char UpCase(char ch) {
  uint8_t c = uint8_t(ch);
  if (c >= 'a' && c <= 'z') return char(c - 32);
  // A letter without a pair in the table falls through and comes back unchanged.
  for (const auto& pair : kAccentedPairs)
    if (c == pair[0]) return char(pair[1]);
  return ch;
}

char LoCase(char ch) {
  uint8_t c = uint8_t(ch);
  if (c >= 'A' && c <= 'Z') return char(c + 32);
  for (const auto& pair : kAccentedPairs)
    if (c == pair[1]) return char(pair[0]);
  return ch;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpCase(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LoCase(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Changing case never changes the length, so texts of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

std::string NumberText(long long value) { return std::to_string(value); }

bool ParseNumber(std::string_view text, long long& value) {
  // The pointers below point into this copy, so it has to outlive the parse.
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // One sign at most: "+-3" is no number.
  const char* digits = (*first == '+' || *first == '-') ? first + 1 : first;
  // Must come before the plus is skipped: from_chars takes a minus itself, so "+-3" would
  // otherwise pass as -3.
  if (digits == last || *digits < '0' || *digits > '9') return false;
  // from_chars does not accept a leading plus.
  if (*first == '+') ++first;
  // Parsed aside so that a refused text leaves the caller's value alone.
  long long parsed = 0;
  auto [ptr, ec] = std::from_chars(first, last, parsed);
  // Stopping short of the end refuses "12a" and "1 2"; the error code catches values too large for
  // long long.
  if (ec != std::errc() || ptr != last) return false;
  value = parsed;
  return true;
}

}  // namespace kit
