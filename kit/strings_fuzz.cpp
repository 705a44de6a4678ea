// Fuzz target: the text routines, and numbers read from text and written back.
// Input: one byte for the widths, then the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/strings.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The same limit as the trim routines use, with the cast that keeps bytes from 80h up as text.
bool Blankish(char c) { return uint8_t(c) <= 0x20; }

// What ParseNumber must take: blanks, one optional sign, decimal digits,
// blanks, and a value that fits. Gives the number's canonical text.
bool IsNumber(std::string_view text, std::string& canonical) {
  while (!text.empty() && Blankish(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blankish(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Nothing left means blanks only or a lone sign.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // The negative range reaches one further than the positive one, so the limit depends on the
  // sign.
  std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
  // With the leading zeros gone, a longer text is a larger number, and texts of equal length
  // compare as their numbers do.
  if (text.size() > limit.size() || (text.size() == limit.size() && text > limit)) return false;
  // Matches what NumberText writes: "+007" becomes "7" and "-0" becomes "0".
  canonical = (negative && text != "0" ? "-" : "") + std::string(text);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no width to read. A single byte is enough and gives an empty
  // text.
  if (size == 0) return 0;
  size_t width = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string canonical;
  // A marker value: after a refused parse it must still be there.
  long long value = 12345;
  bool parsed = kit::ParseNumber(text, value);
  FUZZ_CHECK(parsed == IsNumber(text, canonical));
  if (parsed) {
    FUZZ_CHECK(kit::NumberText(value) == canonical);
    long long again = 0;
    FUZZ_CHECK(kit::ParseNumber(kit::NumberText(value), again) && again == value);
  } else {
    FUZZ_CHECK(value == 12345);
  }

  std::string trimmed = kit::Trim(text);
  FUZZ_CHECK(trimmed.empty() || (!Blankish(trimmed.front()) && !Blankish(trimmed.back())));
  // Trimming may only cut at the ends, so the result has to occur in the input as one piece. An
  // empty result is found at position 0.
  FUZZ_CHECK(text.find(trimmed) != std::string_view::npos);
  FUZZ_CHECK(kit::TrimLeft(kit::TrimRight(text)) == trimmed);

  std::string right = kit::PadRight(text, width), left = kit::PadLeft(text, width);
  std::string centred = kit::Center(text, width);
  // Padding never shortens, so all three results are as long as the longer of text and width.
  size_t wide = std::max(text.size(), width);
  FUZZ_CHECK(right.size() == wide && left.size() == wide && centred.size() == wide);
  FUZZ_CHECK(right.starts_with(text) && left.ends_with(text));
  // The front blanks as Center counts them; a text that fills the width has none, and the check
  // then compares it whole.
  size_t lead = text.size() < width ? (width - text.size()) / 2 : 0;
  FUZZ_CHECK(centred.substr(lead, text.size()) == text);
  FUZZ_CHECK(kit::CutTo(text, width) == text.substr(0, width));

  std::string upper = kit::UpperCase(text), lower = kit::LowerCase(text);
  FUZZ_CHECK(kit::EqualNoCase(text, upper) && kit::EqualNoCase(text, lower));
  // Holds only while the case pairs are one to one: two capitals sharing a small letter would come
  // back as the same capital.
  FUZZ_CHECK(kit::UpperCase(lower) == upper);
  FUZZ_CHECK(kit::UpperCase(upper) == upper && kit::LowerCase(lower) == lower);
  return 0;
}
