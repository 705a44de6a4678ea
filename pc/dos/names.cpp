/*
 * Turns host file names into 8.3 names DOS can show, and cuts the names DOS callers give to that
 * size. DosNameFor upper-cases a name that already fits and is no device; anything else goes to
 * MangleName, which spells a hash of the name in base 36. MangleHash takes the text through
 * UpperUtf8 unless asked for the exact bytes, so names that differ only in the case of letters it
 * maps get the same digits. Nothing is remembered between calls: a caller that meets a collision
 * has to pass another counter.
 */
#include "pc/internal/dos/names.h"

#include <array>

#include "pc/dos/device_names.h"
#include "pc/machine/ascii_case.h"
#include "pc/video/cp437.h"

namespace pc::dos {

namespace {

// The dot is listed because names are split at their first dot before the check, so a second one
// lands in the extension and fails there.
constexpr std::string_view kForbidden = " .\"/\\[]:|<>+=;,*?";

// The characters Samba keeps in a mangled name's lead and extension.
bool IsMangleChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '~' || c == '-';
}

using internal::UpperAscii;

char Base36(uint32_t v) { return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v % 36]; }

// Each mapping keeps the UTF-8 length, so upper-cased text is as long as what came in.
uint32_t UpperCodePoint(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0x80) return c;
  if (c == 0xB5) return 0x39C;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
  // Here the capitals are odd: 0x13A goes to 0x139, where the ranges above send 0x101 to 0x100.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  // Final sigma has to come before the range below, whose shift would give 0x3A2 instead of
  // capital sigma, 0x3A3.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

bool IsDosNameChar(unsigned char c) {
  // Every name of every path passes here, character by character.
  static constexpr auto kAllowed = [] {
    std::array<bool, 128> allowed{};
    for (int ch = 0x21; ch < 0x7F; ++ch) allowed[size_t(ch)] = kForbidden.find(char(ch)) == std::string_view::npos;
    return allowed;
  }();
  return c < 0x80 && kAllowed[c];
}

bool IsReservedDeviceName(std::string_view name) { return IsDosDeviceName(name); }

bool IsValid83(std::string_view hostName) {
  size_t dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : hostName.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base)
    if (!IsDosNameChar(uint8_t(c))) return false;
  for (char c : ext)
    if (!IsDosNameChar(uint8_t(c))) return false;
  return true;
}

std::string UpperUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = uint8_t(text[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      uint8_t cont = uint8_t(text[i + k]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = c << 6 | (cont & 0x3F);
    }
    // An over-long form, a surrogate or a code point past Unicode is no
    // UTF-8 either; decoding it would turn, say, C1 A1 into a plain "A".
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out += char(b);  // not UTF-8: the byte goes through untouched
      // Only one byte is skipped, so a good character right after a bad byte is still upper-cased.
      ++i;
      continue;
    }
    AppendUtf8(out, char32_t(UpperCodePoint(c)));
    i += len;
  }
  return out;
}

uint32_t MangleHash(std::string_view text, bool exact) {
  // Only the first 255 bytes count, as in the share server's hash.
  std::string str = exact ? std::string(text.substr(0, 255)) : UpperUtf8(text.substr(0, 255));
  uint32_t value = 0xA6B93095u;
  for (char c : str) {
    value *= 0x01000193u;
    // Bytes from 0x80 up are sign-extended, C3 to FFFFFFC3, and so flip the upper bits too; the
    // cast keeps that the same where plain char is unsigned.
    value ^= uint32_t(int32_t(static_cast<signed char>(c)));
  }
  return value & 0x7FFFFFFFu;
}

std::string MangleName(std::string_view hostName, bool exact, unsigned counter) {
  // The extension survives only when it is 1 to 3 plain characters.
  size_t dot = hostName.rfind('.');
  std::string_view ext;
  if (dot != std::string_view::npos) {
    ext = hostName.substr(dot + 1);
    bool keep = !ext.empty() && ext.size() <= 3;
    for (char c : ext) keep = keep && IsMangleChar(uint8_t(c));
    if (!keep) dot = std::string_view::npos, ext = {};
  }
  std::string prefix(hostName.substr(0, dot));
  // The counter goes into the hash, not into the shown name: with 1, "a.txt" hashes "a1". An
  // extension that is kept is not hashed.
  if (counter) prefix += std::to_string(counter);
  uint32_t h = MangleHash(prefix, exact);

  std::string out(8, '_');
  char lead = hostName.empty() ? '_' : hostName[0];
  out[0] = IsMangleChar(uint8_t(lead)) ? UpperAscii(lead) : '_';
  out[7] = Base36(h % 36);
  out[6] = '~';
  // Six digits, the lowest at index 7 and the rest from index 5 down to 1, hold the whole hash:
  // 36^6 is 2176782336, more than 2^31.
  for (int i = 5; i >= 1; --i) {
    h /= 36;
    out[i] = Base36(h % 36);
  }
  if (!ext.empty()) {
    out += '.';
    for (char c : ext) out += UpperAscii(c);
  }
  return out;
}

std::string DosNameFor(std::string_view hostName, bool dotlessProgram) {
  std::string name;
  // The device test is needed beside the 8.3 one, as "nul" is a valid 8.3 name.
  if (!IsReservedDeviceName(hostName) && IsValid83(hostName)) {
    name.reserve(hostName.size() + 4);
    for (char c : hostName) name += UpperAscii(c);
  } else {
    name = MangleName(hostName);
  }
  // DOS starts only what has a program extension, so host programs get one.
  if (dotlessProgram && hostName.find('.') == std::string_view::npos) name += ".EXE";
  return name;
}

bool CutDosName(std::string_view given, bool wildcards, std::string& out) {
  size_t dot = given.find('.');
  std::string_view base = given.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : given.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return false;
  auto allowed = [&](char c) { return IsDosNameChar(uint8_t(c)) || (wildcards && (c == '*' || c == '?')); };
  out.clear();
  for (size_t i = 0; i < base.size(); ++i) {
    // Characters past the cut are still checked, so a bad ninth one refuses the name; out may then
    // hold a part of it.
    if (!allowed(base[i])) return false;
    if (i < 8) out += UpperAscii(base[i]);
  }
  if (!ext.empty()) out += '.';
  for (size_t i = 0; i < ext.size(); ++i) {
    if (!allowed(ext[i])) return false;
    if (i < 3) out += UpperAscii(ext[i]);
  }
  return true;
}

}  // namespace pc::dos
