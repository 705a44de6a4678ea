/*
 * Maps CP437 codes to Unicode and back, and writes and reads single UTF-8 characters. One table of
 * 256 glyphs serves both directions: a code indexes it directly, while the way back uses a hash
 * map built from it on first use. The UTF-8 functions keep no state between calls.
 */
#include "pc/video/cp437.h"

#include <array>
#include <unordered_map>

namespace pc {
namespace {

// clang-format off
// The 256 glyphs, 16 to a row, as the PC's character generator draws them.
constexpr char32_t kGlyphs[256] = {
  U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
  U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
  U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
  U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
  U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
  U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\',U']', U'^', U'_',
  U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
  U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
  U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
  U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
  U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
  U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
  U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
  U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
  U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
  U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

const std::unordered_map<char32_t, uint8_t>& ReverseMap() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>;
    // Later writes win, so a glyph listed twice would keep its lowest code. Code 0 is skipped
    // because its glyph is a blank too, and a space must map to 20h.
    for (int code = 255; code >= 1; --code) (*m)[kGlyphs[code]] = uint8_t(code);
    (*m)[U' '] = 0x20;
    return m;
  }();
  return *map;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return kGlyphs[code]; }

// The caller passes a valid code point, which isn't checked here. é, U+00E9, becomes C3h (C0h | 3)
// and A9h (80h | 29h).
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += char(ch);
  } else if (ch < 0x800) {
    out += char(0xC0 | (ch >> 6));
    out += char(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += char(0xE0 | (ch >> 12));
    out += char(0x80 | ((ch >> 6) & 0x3F));
    out += char(0x80 | (ch & 0x3F));
  } else {
    out += char(0xF0 | (ch >> 18));
    out += char(0x80 | ((ch >> 12) & 0x3F));
    out += char(0x80 | ((ch >> 6) & 0x3F));
    out += char(0x80 | (ch & 0x3F));
  }
}

// `at` must be below the text's size, since the first byte is read unchecked; `ch` is written on
// success alone.
bool DecodeUtf8(std::string_view s, size_t& at, char32_t& ch) {
  unsigned char c = s[at];
  int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || at + size_t(len) > s.size()) return false;
  char32_t v = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (int i = 1; i < len; ++i) {
    unsigned char d = s[at + size_t(i)];
    // In "\xC3(" the lead byte asks for two bytes but "(" continues nothing. `at` still points to
    // C3h, so HostLineText escapes that byte alone and reads "(" as a character.
    if ((d & 0xC0) != 0x80) return false;
    v = v << 6 | (d & 0x3F);
  }
  // The smallest value that needs each length: C0h AFh decodes to 2Fh, below 80h, and is refused
  // as overlong.
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kLeast[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  at += size_t(len);
  ch = v;
  return true;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) AppendUtf8(out, kGlyphs[c]);
  return out;
}

bool UnicodeToCp437(char32_t ch, uint8_t& code) {
  // DEL fails this shortcut and the map as well, since code 7Fh stands for ⌂.
  if (ch < 0x80 && ch >= 0x20 && ch != 0x7F) {
    code = uint8_t(ch);
    return true;
  }
  auto it = ReverseMap().find(ch);
  if (it == ReverseMap().end()) return false;
  code = it->second;
  return true;
}

}  // namespace pc
