// The terminal's character set as the screen and the host lines write it:
// every CP437 code as the bytes the terminal shows for it. A UTF-8 terminal
// gets each code's Unicode glyph; any other gets the line and block
// characters through the terminal's alternate character set where its
// terminfo entry has them, the rest in the locale's own character set, and
// a plain ASCII stand-in for what it cannot show.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

// The alternate character set as terminfo describes it (acsc, smacs, rmacs,
// enacs); all empty when the entry has none.
struct AlternateCharset {
  std::string pairs;   // acsc: the VT100 character, then the terminal's, for each one it has
  std::string enter;   // smacs
  std::string exit;    // rmacs
  std::string enable;  // enacs, sent once before the first enter
};

class TerminalCharset {
 public:
  struct Glyph {
    std::string bytes;       // at least one byte, exactly one cell wide
    bool alternate = false;  // drawn between AlternateCharset::enter and exit
  };

  // UTF-8, as every usual terminal has it.
  TerminalCharset();
  // `codeset` as nl_langinfo(CODESET) names it ("UTF-8", "ANSI_X3.4-1968",
  // "ISO-8859-1", ...); a name iconv does not know is taken as ASCII.
  TerminalCharset(std::string_view codeset, const AlternateCharset& alternate);

  bool Utf8() const { return utf8_; }
  const std::string& Codeset() const { return codeset_; }
  const Glyph& Of(uint8_t code) const { return glyphs_[code]; }
  const AlternateCharset& Alternate() const { return alternate_; }
  bool UsesAlternate() const { return usesAlternate_; }

  // One Unicode character in the terminal's set, without the alternate
  // set: false (and nothing appended) when the set has no such character.
  bool Encode(char32_t ch, std::string& out) const;

  // Host text in UTF-8 (as the host lines of DOS output come) written in
  // this set: characters of CP437 as the screen shows them, others
  // encoded or shown as "?". Ends outside the alternate set.
  void AppendText(std::string_view utf8, std::string& out) const;

  // The codeset of the locale the environment names for character types
  // (LC_ALL, LC_CTYPE, LANG); the process's own locale is left as it is.
  // A locale that is not installed is judged by its name's codeset part
  // ("xx_YY.UTF-8"), and with none, as ASCII.
  static std::string LocaleCodeset();
  // True for the names of UTF-8 ("UTF-8", "utf8", ...).
  static bool NamesUtf8(std::string_view codeset);

 private:
  struct Converter;
  bool utf8_ = true;
  std::string codeset_ = "UTF-8";
  AlternateCharset alternate_;
  bool usesAlternate_ = false;
  std::array<Glyph, 256> glyphs_;
  std::shared_ptr<Converter> converter_;
};

// The plain ASCII picture of a CP437 code, for terminals that can show
// neither the glyph nor a line drawing for it.
char AsciiStandIn(uint8_t code);

}  // namespace pc
