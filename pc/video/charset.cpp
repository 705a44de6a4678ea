#include "pc/video/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "pc/video/cp437.h"

namespace pc {
namespace {

// clang-format off
// The VT100 line-drawing character that stands for each line and block
// code of CP437 (0 where none does): double and mixed lines are drawn as
// single ones, the shades as the checker board, the full and half blocks as
// the solid block.
constexpr char kLineDrawing[0xE0 - 0xB0] = {
  'a', 'a', '0', 'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',   // B0..BF
  'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',   // C0..CF
  'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l', '0', '0', '0', '0', '0',   // D0..DF
};

// The plain ASCII pictures of codes 80h..FFh.
constexpr char kStandInHigh[] =
  "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--?" "?!<>" "###|++++++|+++++"
  "++++-++++++++-++" "+++++++++++#####" "asGpSsutFOOd8fen" "=+><||/~o..*n2# ";
static_assert(sizeof kStandInHigh == 129);
// clang-format on

// The symbols a VT100's alternate set has besides its lines, for codes the
// locale's set lacks.
char ExtraDrawing(uint8_t code) {
  switch (code) {
    case 0xF8: return 'f';  // degree
    case 0xF1: return 'g';  // plus or minus
    case 0x07:
    case 0xF9:
    case 0xFA: return '~';  // bullet
    case 0xF3: return 'y';  // less or equal
    case 0xF2: return 'z';  // greater or equal
    case 0xE3: return '{';  // pi
    case 0x9C: return '}';  // pound
    case 0x04: return '`';  // diamond
    case 0x18:
    case 0x1E: return '-';  // up
    case 0x19:
    case 0x1F: return '.';  // down
    case 0x10:
    case 0x1A: return '+';  // right
    case 0x11:
    case 0x1B: return ',';  // left
    default: return 0;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  // Codeset names as locales spell them: "UTF-8", "utf8", "UTF8".
  auto squeeze = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (c != '-' && c != '_') out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
  };
  return squeeze(a) == squeeze(b);
}

}  // namespace

char AsciiStandIn(uint8_t code) {
  // clang-format off
  static constexpr char kLow[] = " oo*****#o#*****><|!PS_|^v><L-^v";
  static_assert(sizeof kLow == 33);
  // clang-format on
  if (code < 0x20) return kLow[code];
  if (code == 0x7F) return '^';
  if (code < 0x80) return char(code);
  return kStandInHigh[code - 0x80];
}

struct TerminalCharset::Converter {
  iconv_t cd = iconv_t(-1);
  ~Converter() {
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
};

TerminalCharset::TerminalCharset() {
  for (int c = 0; c < 256; ++c) AppendUtf8(glyphs_[size_t(c)].bytes, Cp437ToUnicode(uint8_t(c)));
}

TerminalCharset::TerminalCharset(std::string_view codeset, const AlternateCharset& alternate) : TerminalCharset() {
  if (NamesUtf8(codeset)) return;
  utf8_ = false;
  codeset_ = std::string(codeset);
  converter_ = std::make_shared<Converter>();
  converter_->cd = iconv_open(codeset_.c_str(), "UTF-8");
  if (converter_->cd == iconv_t(-1)) converter_->cd = iconv_open("ANSI_X3.4-1968", "UTF-8");
  // The alternate set only where the entry says how to enter and leave it.
  char drawing[128] = {};
  if (!alternate.enter.empty() && !alternate.exit.empty()) {
    alternate_ = alternate;
    for (size_t i = 0; i + 1 < alternate.pairs.size(); i += 2) {
      unsigned char vt = alternate.pairs[i], shown = alternate.pairs[i + 1];
      if (vt < 128 && shown > 0x20 && shown < 0x7F) drawing[vt] = char(shown);
    }
  }
  auto alternateFor = [&](char vt) { return vt ? drawing[uint8_t(vt)] : char(0); };
  for (int c = 0; c < 256; ++c) {
    uint8_t code = uint8_t(c);
    Glyph& glyph = glyphs_[code];
    glyph.bytes.clear();
    char line = code >= 0xB0 && code < 0xE0 ? alternateFor(kLineDrawing[code - 0xB0]) : 0;
    if (line) {
      glyph.bytes = std::string(1, line);
      glyph.alternate = true;
    } else if (code >= 0x20 && code < 0x7F) {
      glyph.bytes = std::string(1, char(code));
    } else if (code != 0 && Encode(Cp437ToUnicode(code), glyph.bytes)) {
    } else if (char extra = alternateFor(ExtraDrawing(code))) {
      glyph.bytes = std::string(1, extra);
      glyph.alternate = true;
    } else {
      glyph.bytes = std::string(1, AsciiStandIn(code));
    }
    usesAlternate_ = usesAlternate_ || glyph.alternate;
  }
}

bool TerminalCharset::Encode(char32_t ch, std::string& out) const {
  // Control characters of either range are never sent as text.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  if (utf8_) {
    AppendUtf8(out, ch);
    return true;
  }
  if (ch < 0x7F) {
    out += char(ch);
    return true;
  }
  if (!converter_ || converter_->cd == iconv_t(-1)) return false;
  std::string in;
  AppendUtf8(in, ch);
  char buf[16];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = buf;
  size_t outLeft = sizeof buf;
  iconv(converter_->cd, nullptr, nullptr, nullptr, nullptr);
  size_t done = iconv(converter_->cd, &inPtr, &inLeft, &outPtr, &outLeft);
  size_t n = sizeof buf - outLeft;
  // One byte, one cell: a character that takes several bytes of a
  // multibyte set may be drawn two cells wide, so it is not taken.
  if (done == size_t(-1) || inLeft != 0 || n != 1) return false;
  unsigned char b = uint8_t(buf[0]);
  if (b < 0x20 || b == 0x7F) return false;
  out += char(b);
  return true;
}

void TerminalCharset::AppendText(std::string_view utf8, std::string& out) const {
  if (utf8_) {
    out += utf8;
    return;
  }
  bool inAlternate = false;
  auto shift = [&](bool on) {
    if (on == inAlternate) return;
    if (on && !alternate_.enable.empty()) out += alternate_.enable;
    out += on ? alternate_.enter : alternate_.exit;
    inAlternate = on;
  };
  for (size_t at = 0; at < utf8.size();) {
    char32_t ch;
    if (!DecodeUtf8(utf8, at, ch)) {
      ++at;
      shift(false);
      out += '?';
      continue;
    }
    if (ch == '\n' || ch == '\r' || ch == '\t' || ch == '\b') {
      shift(false);
      out += char(ch);
      continue;
    }
    uint8_t code;
    if (UnicodeToCp437(ch, code)) {
      const Glyph& glyph = glyphs_[code];
      shift(glyph.alternate);
      out += glyph.bytes;
      continue;
    }
    shift(false);
    if (!Encode(ch, out)) out += '?';
  }
  shift(false);
}

std::string TerminalCharset::LocaleCodeset() {
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
    std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return codeset;
  }
  // Named but not installed: the name says what the terminal was set up for.
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  std::string_view n = name ? name : "";
  size_t dot = n.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  std::string_view codeset = n.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  if (codeset.empty()) return "ANSI_X3.4-1968";
  if (NamesUtf8(codeset)) return "UTF-8";
  return std::string(codeset);
}

bool TerminalCharset::NamesUtf8(std::string_view codeset) { return SameName(codeset, "UTF-8"); }

}  // namespace pc
