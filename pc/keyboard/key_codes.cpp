#include "pc/keyboard/key_codes.h"

namespace pc {
namespace {

// clang-format off
// Scan codes of a US keyboard, by the unshifted and the shifted character.
constexpr struct { uint8_t scan; char plain, shifted; } kCharKeys[] = {
  {0x02,'1','!'}, {0x03,'2','@'}, {0x04,'3','#'}, {0x05,'4','$'}, {0x06,'5','%'},
  {0x07,'6','^'}, {0x08,'7','&'}, {0x09,'8','*'}, {0x0A,'9','('}, {0x0B,'0',')'},
  {0x0C,'-','_'}, {0x0D,'=','+'}, {0x10,'q','Q'}, {0x11,'w','W'}, {0x12,'e','E'},
  {0x13,'r','R'}, {0x14,'t','T'}, {0x15,'y','Y'}, {0x16,'u','U'}, {0x17,'i','I'},
  {0x18,'o','O'}, {0x19,'p','P'}, {0x1A,'[','{'}, {0x1B,']','}'}, {0x1E,'a','A'},
  {0x1F,'s','S'}, {0x20,'d','D'}, {0x21,'f','F'}, {0x22,'g','G'}, {0x23,'h','H'},
  {0x24,'j','J'}, {0x25,'k','K'}, {0x26,'l','L'}, {0x27,';',':'}, {0x28,'\'','"'},
  {0x29,'`','~'}, {0x2B,'\\','|'}, {0x2C,'z','Z'}, {0x2D,'x','X'}, {0x2E,'c','C'},
  {0x2F,'v','V'}, {0x30,'b','B'}, {0x31,'n','N'}, {0x32,'m','M'}, {0x33,',','<'},
  {0x34,'.','>'}, {0x35,'/','?'}, {0x39,' ',' '},
};

// The cursor block and function keys: plain, Shift, Ctrl and Alt codes.
constexpr struct { uint16_t plain, shift, ctrl, alt; } kSpecialKeys[] = {
  /* Up     */ {0x4800, 0x4800, 0x8D00, 0x9800},
  /* Down   */ {0x5000, 0x5000, 0x9100, 0xA000},
  /* Left   */ {0x4B00, 0x4B00, 0x7300, 0x9B00},
  /* Right  */ {0x4D00, 0x4D00, 0x7400, 0x9D00},
  /* Home   */ {0x4700, 0x4700, 0x7700, 0x9700},
  /* End    */ {0x4F00, 0x4F00, 0x7500, 0x9F00},
  /* PgUp   */ {0x4900, 0x4900, 0x8400, 0x9900},
  /* PgDn   */ {0x5100, 0x5100, 0x7600, 0xA100},
  /* Ins    */ {0x5200, 0x5200, 0x9200, 0xA200},
  /* Del    */ {0x5300, 0x5300, 0x9300, 0xA300},
  /* Center */ {0x4C00, 0x4C00, 0x8F00, 0x0000},
  /* F1     */ {0x3B00, 0x5400, 0x5E00, 0x6800},
  /* F2     */ {0x3C00, 0x5500, 0x5F00, 0x6900},
  /* F3     */ {0x3D00, 0x5600, 0x6000, 0x6A00},
  /* F4     */ {0x3E00, 0x5700, 0x6100, 0x6B00},
  /* F5     */ {0x3F00, 0x5800, 0x6200, 0x6C00},
  /* F6     */ {0x4000, 0x5900, 0x6300, 0x6D00},
  /* F7     */ {0x4100, 0x5A00, 0x6400, 0x6E00},
  /* F8     */ {0x4200, 0x5B00, 0x6500, 0x6F00},
  /* F9     */ {0x4300, 0x5C00, 0x6600, 0x7000},
  /* F10    */ {0x4400, 0x5D00, 0x6700, 0x7100},
  /* F11    */ {0x8500, 0x8700, 0x8900, 0x8B00},
  /* F12    */ {0x8600, 0x8800, 0x8A00, 0x8C00},
};

// Ctrl with the keys that have no letter: Ctrl+@ ... Ctrl+_.
constexpr struct { uint8_t ch, scan; } kCtrlPunct[] = {
  {0x00, 0x03}, {0x1B, 0x1A}, {0x1C, 0x2B}, {0x1D, 0x1B}, {0x1E, 0x07}, {0x1F, 0x0C},
};
// clang-format on

}  // namespace

uint8_t ScanCodeOf(uint8_t ch) {
  for (const auto& k : kCharKeys)
    if (uint8_t(k.plain) == ch || uint8_t(k.shifted) == ch) return k.scan;
  return 0;
}

uint16_t CharKey(uint8_t ch) {
  switch (ch) {
    case 0x0D: return 0x1C0D;
    case 0x0A: return 0x240A;  // Ctrl+J, as Ctrl+Enter gives on a PC
    case 0x1B: return 0x011B;
    case 0x08: return 0x0E08;  // terminals send ^H or DEL for Backspace
    case 0x7F: return 0x0E08;
    case 0x09: return 0x0F09;
    default: break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return uint16_t(ScanCodeOf(uint8_t('a' + ch - 1)) << 8 | ch);
  for (const auto& k : kCtrlPunct)
    if (k.ch == ch) return uint16_t(k.scan << 8 | ch);
  return uint16_t(ScanCodeOf(ch) << 8 | ch);
}

uint16_t AltKey(uint8_t ch) {
  if (ch >= '1' && ch <= '9') return uint16_t((0x78 + ch - '1') << 8);
  if (ch == '0') return 0x8100;
  if (ch == '-' || ch == '_') return 0x8200;
  if (ch == '=' || ch == '+') return 0x8300;
  switch (ch) {
    case 0x0D: return 0x1C00;
    case 0x7F:
    case 0x08: return 0x0E00;
    case 0x09: return 0xA500;
    case 0x1B: return 0x0100;
    default: break;
  }
  uint8_t scan = ScanCodeOf(ch);
  return scan && ch != ' ' ? uint16_t(scan << 8) : 0;
}

uint16_t SpecialKey(Special key, uint8_t mods) {
  const auto& k = kSpecialKeys[static_cast<int>(key)];
  // Alt outranks Ctrl outranks Shift, as the BIOS picks one code per key.
  if (mods & mod::kAlt) return k.alt;
  if (mods & mod::kCtrl) return k.ctrl;
  if (mods & mod::kShift) return k.shift;
  return k.plain;
}

}  // namespace pc
