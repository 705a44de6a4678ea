#include "pc/internal/keyboard/decoder.h"

#include <array>

#include "pc/bios/keyboard.h"
#include "pc/keyboard/key_codes.h"
#include "pc/video/cp437.h"

namespace pc {
namespace {

constexpr size_t kMaxSequence = 64;  // longer than any report we know: garbage

// clang-format off
// CSI number ~ and CSI letter keys: the number (0 for a letter key), the
// final byte and the key.
constexpr struct { int number; char final; Special key; } kCsiKeys[] = {
  { 1, '~', Special::Home}, { 2, '~', Special::Ins},  { 3, '~', Special::Del},
  { 4, '~', Special::End},  { 5, '~', Special::PgUp}, { 6, '~', Special::PgDn},
  { 7, '~', Special::Home}, { 8, '~', Special::End},
  {11, '~', Special::F1},   {12, '~', Special::F2},   {13, '~', Special::F3},
  {14, '~', Special::F4},   {15, '~', Special::F5},   {17, '~', Special::F6},
  {18, '~', Special::F7},   {19, '~', Special::F8},   {20, '~', Special::F9},
  {21, '~', Special::F10},  {23, '~', Special::F11},  {24, '~', Special::F12},
  { 0, 'A', Special::Up},   { 0, 'B', Special::Down}, { 0, 'C', Special::Right},
  { 0, 'D', Special::Left}, { 0, 'H', Special::Home}, { 0, 'F', Special::End},
  { 0, 'E', Special::Center},
  { 0, 'P', Special::F1},   { 0, 'Q', Special::F2},   { 0, 'R', Special::F3},
  { 0, 'S', Special::F4},
};

// Keypad keys in application mode (ESC O letter): the letter and the code.
constexpr struct { char final; uint16_t code; } kKeypadKeys[] = {
  {'M', 0x1C0D}, {'j', 0x372A}, {'k', 0x4E2B}, {'m', 0x4A2D}, {'n', 0x532E},
  {'o', 0x352F}, {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133},
  {'t', 0x4B34}, {'u', 0x4C35}, {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838},
  {'y', 0x4939},
};
// clang-format on

// Terminal modifier parameters are 1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 64 Caps
// Lock, 128 Num Lock.
uint8_t ModsOf(int param) {
  if (param < 2) return 0;
  int bits = param - 1;
  uint8_t mods = 0;
  if (bits & 1) mods |= mod::kShift;
  if (bits & 2) mods |= mod::kAlt;
  if (bits & 4) mods |= mod::kCtrl;
  return mods;
}

}  // namespace

void KeyDecoder::KeyOut(uint16_t code, uint8_t mods, std::vector<InputEvent>& out) {
  if (code == 0) return;  // a key the PC has no code for
  InputEvent e;
  e.kind = InputEvent::Key;
  e.key = code;
  e.mods = mods;
  out.push_back(e);
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  size_t pos = 0;
  while (pos < pending_.size()) {
    if (skipping_) {
      // The tail of an over-long sequence: its parameters, then its final byte.
      uint8_t b = uint8_t(pending_[pos]);
      if (b >= 0x20 && b <= 0x3F) {
        ++pos;
        continue;
      }
      skipping_ = false;
      if (b >= 0x40 && b <= 0x7E) ++pos;
      continue;
    }
    size_t used = 0;
    Step step = Decode(std::string_view(pending_).substr(pos), used, out);
    if (step == Step::NeedMore) break;
    pos += used ? used : 1;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Timeout(std::vector<InputEvent>& out) {
  if (pending_ == "\x1b") {
    KeyOut(0x011B, 0, out);
  } else if (pending_ == "\x1b[" || pending_ == "\x1bO") {
    // Alt+[ and Alt+O look like the start of a sequence until time tells.
    KeyOut(AltKey(uint8_t(pending_[1])), mod::kAlt, out);
  }
  pending_.clear();
  skipping_ = false;
}

// Pre: s is not empty; s[0] starts a key, a sequence or a character.
KeyDecoder::Step KeyDecoder::Decode(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  uint8_t c = uint8_t(s[0]);
  if (c == 0x1B) return DecodeEscape(s, used, out);
  if (c >= 0x80) return DecodeUtf8(s, used, out);
  used = 1;
  KeyOut(CharKey(c), 0, out);
  return Step::Done;
}

// Pre: s[0] is ESC.
KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  if (s.size() < 2) return Step::NeedMore;
  uint8_t c = uint8_t(s[1]);
  if (c == '[') return DecodeCsi(s, used, out);
  if (c == 'O') return DecodeSs3(s, used, out);
  if (c == 0x1B || c >= 0x80) {
    // Esc Esc is two presses; Esc before a non-ASCII character drops the Alt.
    used = 1;
    if (c == 0x1B) KeyOut(0x011B, 0, out);
    return Step::Done;
  }
  used = 2;
  uint16_t code = AltKey(c);
  if (code) KeyOut(code, mod::kAlt, out);
  else if (c < 0x20) KeyOut(CharKey(c), mod::kCtrl, out);
  return Step::Done;
}

// Pre: s starts with ESC [.
KeyDecoder::Step KeyDecoder::DecodeCsi(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  if (s.size() < 3) return Step::NeedMore;
  if (s[2] == 'M') {  // X10 mouse: three bytes, each 32 plus the value
    if (s.size() < 6) return Step::NeedMore;
    used = 6;
    int code = uint8_t(s[3]) - 32, x = uint8_t(s[4]) - 32, y = uint8_t(s[5]) - 32;
    MouseReport(code, x, y, (code & 3) == 3 && !(code & 32), out);
    return Step::Done;
  }
  if (s[2] == '[') {  // the Linux console's F1 to F5
    if (s.size() < 4) return Step::NeedMore;
    used = 4;
    if (s[3] >= 'A' && s[3] <= 'E') KeyOut(SpecialKey(Special(int(Special::F1) + s[3] - 'A'), 0), 0, out);
    return Step::Done;
  }
  size_t i = 2;
  char prefix = 0;
  if (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?') prefix = s[i++];
  std::array<int, 4> params{};
  int count = 0;
  bool inSub = false, any = false;
  for (;; ++i) {
    if (i >= kMaxSequence) {
      used = i;
      skipping_ = true;
      return Step::Drop;
    }
    if (i >= s.size()) return Step::NeedMore;
    uint8_t b = uint8_t(s[i]);
    if (b >= '0' && b <= '9') {
      if (!inSub && count < int(params.size()) && params[count] < 100000)
        params[count] = params[count] * 10 + (b - '0');
      any = true;
    } else if (b == ';') {
      ++count;
      inSub = false;
    } else if (b == ':') {
      inSub = true;  // sub-parameters (event types, alternates) are not needed
    } else if (b >= 0x20 && b <= 0x3F) {
      // other parameter and intermediate bytes: nothing we decode uses them
    } else if (b >= 0x40 && b <= 0x7E) {
      break;
    } else {
      // A control byte inside a sequence: what came so far was garbage, and
      // the byte starts something new.
      used = i;
      return Step::Drop;
    }
  }
  used = i + 1;
  char final = s[i];
  int nParams = any || count ? count + 1 : 0;
  if (prefix == '<') {
    if ((final == 'M' || final == 'm') && nParams >= 3) MouseReport(params[0], params[1], params[2], final == 'm', out);
    return Step::Done;
  }
  if (prefix == '?') {
    if (final == 'u') lockReports_ = true;  // the keyboard protocol answered its query
    return Step::Done;
  }
  if (prefix) return Step::Done;
  int modParam = nParams >= 2 ? params[1] : 0;
  if (lockReports_ && modParam >= 1) {
    InputEvent e;
    e.kind = InputEvent::Locks;
    int bits = modParam - 1;
    e.locks = uint8_t((bits & 64 ? shift::kCapsLock : 0) | (bits & 128 ? shift::kNumLock : 0));
    e.lockMask = shift::kCapsLock | shift::kNumLock;
    out.push_back(e);
  }
  uint8_t mods = ModsOf(modParam);
  if (final == 'Z') {
    KeyOut(0x0F00, mod::kShift, out);
    return Step::Done;
  }
  if (final == 'u') {  // a key as the keyboard protocol reports it: code point and modifiers
    int cp = params[0];
    if (cp >= 0x20 && cp < 0x7F) {
      uint8_t ch = uint8_t(cp);
      if (mods & mod::kAlt) KeyOut(AltKey(ch), mods, out);
      else if ((mods & mod::kCtrl) && ch >= 0x40) KeyOut(CharKey(uint8_t(ch & 0x1F)), mods, out);
      else KeyOut(CharKey(ch), mods, out);
    } else if (cp == 27 || cp == 13 || cp == 9 || cp == 127 || cp == 8) {
      if (cp == 9 && (mods & mod::kShift)) KeyOut(0x0F00, mods, out);
      else if (mods & mod::kAlt) KeyOut(AltKey(uint8_t(cp)), mods, out);
      else KeyOut(CharKey(uint8_t(cp)), mods, out);
    }
    return Step::Done;
  }
  int number = final == '~' ? params[0] : 0;
  for (const auto& k : kCsiKeys) {
    if (k.final == final && k.number == number) {
      KeyOut(SpecialKey(k.key, mods), mods, out);
      return Step::Done;
    }
  }
  return Step::Done;  // focus reports, paste brackets and the unknown: dropped
}

// Pre: s starts with ESC O.
KeyDecoder::Step KeyDecoder::DecodeSs3(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  size_t i = 2;
  int modParam = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 6) modParam = modParam * 10 + (s[i++] - '0');
  if (i >= s.size()) return Step::NeedMore;
  char final = s[i];
  uint8_t mods = ModsOf(modParam);
  for (const auto& k : kCsiKeys) {
    if (k.number == 0 && k.final == final) {
      used = i + 1;
      KeyOut(SpecialKey(k.key, mods), mods, out);
      return Step::Done;
    }
  }
  for (const auto& k : kKeypadKeys) {
    if (k.final == final) {
      used = i + 1;
      KeyOut(k.code, mods, out);
      return Step::Done;
    }
  }
  if (i == 2 && uint8_t(final) >= 0x20 && uint8_t(final) < 0x7F) {
    // Not a key of ours: it was Alt+O, and the byte after it is its own key.
    used = 2;
    KeyOut(AltKey('O'), mod::kAlt, out);
    return Step::Done;
  }
  used = i + (uint8_t(final) >= 0x40 && uint8_t(final) <= 0x7E ? 1 : 0);
  return Step::Drop;
}

// Pre: s[0] is a byte of 80h or above.
KeyDecoder::Step KeyDecoder::DecodeUtf8(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  uint8_t c = uint8_t(s[0]);
  int len;
  char32_t ch;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    ch = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    ch = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    ch = c & 0x07;
  } else {
    used = 1;
    return Step::Drop;
  }
  for (int k = 1; k < len; ++k) {
    if (size_t(k) >= s.size()) return Step::NeedMore;
    uint8_t cc = uint8_t(s[k]);
    if ((cc & 0xC0) != 0x80) {
      used = size_t(k);
      return Step::Drop;
    }
    ch = ch << 6 | (cc & 0x3F);
  }
  used = size_t(len);
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kMin[len] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return Step::Drop;
  uint8_t code;
  if (UnicodeToCp437(ch, code)) KeyOut(code, 0, out);  // no key of a US keyboard: scan code 0
  return Step::Done;
}

void KeyDecoder::MouseReport(int code, int x, int y, bool release, std::vector<InputEvent>& out) {
  if (code & 64) return;  // the wheel: the PC's mouse has none
  InputEvent e;
  e.kind = InputEvent::Mouse;
  e.mods = uint8_t((code & 4 ? mod::kShift : 0) | (code & 8 ? mod::kAlt : 0) | (code & 16 ? mod::kCtrl : 0));
  e.mouse.row = y > 0 ? y - 1 : 0;
  e.mouse.col = x > 0 ? x - 1 : 0;
  static constexpr uint8_t kButtonOf[] = {button::kLeft, button::kMiddle, button::kRight, 0};
  uint8_t b = kButtonOf[code & 3];
  if (code & 32) {
    e.mouse.kind = MouseEvent::Move;
    e.mouse.buttons = held_;
    out.push_back(e);
    return;
  }
  if (release) {
    // X10 reports a release without saying which button: every held one.
    uint8_t which = (code & 3) == 3 ? held_ : uint8_t(b & held_);
    for (uint8_t bit : {button::kLeft, button::kRight, button::kMiddle}) {
      if (!(which & bit)) continue;
      held_ &= uint8_t(~bit);
      e.mouse.kind = MouseEvent::Release;
      e.mouse.button = bit;
      e.mouse.buttons = held_;
      out.push_back(e);
    }
    return;
  }
  if (!b || (held_ & b)) return;
  held_ |= b;
  e.mouse.kind = MouseEvent::Press;
  e.mouse.button = b;
  e.mouse.buttons = held_;
  out.push_back(e);
}

}  // namespace pc
