// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The glyph of every code, 00h as a blank and 01h..1Fh, 7Fh as the PC's glyphs.
char32_t Cp437ToUnicode(uint8_t code);
std::string Cp437ToUtf8(std::string_view cp437);
// The code of a Unicode character; false when CP437 has no such glyph.
bool UnicodeToCp437(char32_t ch, uint8_t& code);
void AppendUtf8(std::string& out, char32_t ch);
// Decodes the UTF-8 character at `at` and moves past it; false (and `at`
// unmoved) for a byte that starts no valid one (overlong forms and
// surrogates included).
bool DecodeUtf8(std::string_view text, size_t& at, char32_t& ch);

}  // namespace pc
