// Text routines over the program's strings: CP437 byte strings of at most
// 255 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

constexpr size_t kMaxString = 255;

// Blanks on the right up to `width`; a longer text stays as it is.
std::string PadRight(std::string_view text, size_t width);
// Blanks on the left up to `width`; a longer text stays as it is.
std::string PadLeft(std::string_view text, size_t width);
// (width - length) div 2 blanks in front, then blanks up to `width`; a text
// at least as long as `width` stays as it is.
std::string Center(std::string_view text, size_t width);
// Characters of code 20h and below removed at both ends (or one end).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// The first `length` characters (all of a shorter text).
std::string CutTo(std::string_view text, size_t length);

// Capitals as DOS makes them: a to z, and the accented small letters of
// CP437 that have a capital in it.
char UpCase(char ch);
std::string UpperCase(std::string_view text);
// The other way round: A to Z and the same accented capitals.
char LoCase(char ch);
std::string LowerCase(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// The decimal text of a number.
std::string NumberText(long long value);
// Parses a decimal number with optional blanks around it; false on anything
// else or overflow, and then `value` is left as it was.
bool ParseNumber(std::string_view text, long long& value);

}  // namespace kit
