// The case of ASCII letters, the one way the PC changes it: 8.3 names, drive
// letters, variable names and keywords. Every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace pc {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace pc

// The devices call them by their old names.
namespace pc::internal {
using pc::LowerAscii;
using pc::UpperAscii;
}  // namespace pc::internal
