#include "pc/video/host_line.h"

#include <locale.h>
#include <wchar.h>

#include <cstdio>
#include <vector>

#include "pc/video/cp437.h"

namespace pc {
namespace {

// Character widths come from a UTF-8 locale of their own: host names are
// UTF-8 whatever the terminal's set, and the process's locale stays as it is.
locale_t Utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(nullptr));
  }();
  return loc;
}

// Characters that steer how text around them is drawn (direction
// overrides and isolates, zero-width joiners and spaces, separators) or
// that a terminal may take as a line end: shown by their numbers.
bool IsFormatting(char32_t ch) {
  return ch == 0x061C || ch == 0x180E || (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x2028 && ch <= 0x202E) ||
         (ch >= 0x2060 && ch <= 0x206F) || ch == 0xFEFF || (ch >= 0xFFF9 && ch <= 0xFFFB) ||
         (ch >= 0xE0000 && ch <= 0xE007F);
}

struct Piece {
  std::string bytes;
  int width;
};

Piece Escape(const char* format, unsigned value) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, format, value);
  return Piece{std::string(buf, size_t(n)), n};
}

}  // namespace

std::string HostLineText(std::string_view text, int width, const TerminalCharset& charset) {
  if (width <= 0) return {};
  std::vector<Piece> pieces;
  locale_t utf8 = Utf8Locale();
  locale_t previous = utf8 ? uselocale(utf8) : locale_t(nullptr);
  for (size_t at = 0; at < text.size();) {
    char32_t ch;
    if (!DecodeUtf8(text, at, ch)) {
      pieces.push_back(Escape("\\x%02X", uint8_t(text[at])));
      ++at;
      continue;
    }
    if (ch < 0x20 || ch == 0x7F) {
      pieces.push_back(Escape("\\x%02X", unsigned(ch)));
      continue;
    }
    int w = ch < 0x7F ? 1 : utf8 ? wcwidth(wchar_t(ch)) : 1;
    if ((ch >= 0x80 && ch < 0xA0) || IsFormatting(ch) || w < 0) {
      pieces.push_back(Escape(ch > 0xFFFF ? "\\U%08X" : "\\u%04X", unsigned(ch)));
      continue;
    }
    Piece piece{{}, w};
    if (!charset.Encode(ch, piece.bytes)) {
      // A combining mark the set lacks is left out with its width of none.
      if (w == 0) continue;
      piece = Piece{"?", 1};
    }
    pieces.push_back(std::move(piece));
  }
  if (utf8) uselocale(previous);
  int total = 0;
  for (const Piece& p : pieces) total += p.width;
  size_t first = 0;
  std::string out;
  if (total > width) {
    // The end names the file: that part stays.
    const int room = width - 3;
    int kept = 0;
    first = pieces.size();
    while (first > 0 && kept + pieces[first - 1].width <= room) kept += pieces[--first].width;
    while (first < pieces.size() && pieces[first].width == 0) ++first;
    out = std::string("...").substr(0, size_t(width < 3 ? width : 3));
  }
  for (size_t i = first; i < pieces.size(); ++i) out += pieces[i].bytes;
  return out;
}

}  // namespace pc
