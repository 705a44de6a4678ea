#include "run/drive_class.h"

#include <array>

#include "pc/boot/boot.h"
#include "pc/dos/disk.h"

namespace kvn {

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
uint16_t Word(const pc::DpbBytes& p, size_t at) { return uint16_t(p[at] | p[at + 1] << 8); }
}  // namespace

bool CdRomServicesPresent() {
  uint16_t count = 0, first = 0;
  pc::CdRomInstallCheck(count, first);
  return count != 0;
}

bool IsCdRomDrive(char letter) {
  uint16_t count = 0, first = 0;
  pc::CdRomInstallCheck(count, first);
  if (count == 0) return false;
  int n = Upper(letter) - 'A';
  // The drives form one unbroken run: with `first` 3 and `count` 2, only D and E match.
  return first <= n && n <= first + count - 1;
}

DriveClass GetDriveClass(char letter, char& realLetter) {
  realLetter = letter;
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return DriveClass::InvalidDrive;
  const int n = letter - 'A';
  const bool cd = CdRomServicesPresent();
  const int v = pc::DosVersion() & 0xFF;

  pc::DpbBytes p{};
  if (pc::GetDpb(uint8_t(n + 1), p) == 0xFF) {
    if (cd && IsCdRomDrive(letter)) return DriveClass::CdRomDrive;
    std::array<uint8_t, 32> flags{};
    if (pc::NetworkDriveFlags(flags) && (flags[size_t(n)] & 3) != 0) return DriveClass::NetworkDrive;
    return DriveClass::InvalidDrive;
  }
  const bool oldLayout = v < 4 || v >= 10;
  const uint8_t media = oldLayout ? p[0x16] : p[0x17];
  const uint16_t fatSize = oldLayout ? p[0x0F] : Word(p, 0x0F);
  const uint16_t highest = Word(p, 0x0D);
  if (p[0] != n) {
    realLetter = char(p[0] + 'A');
    return DriveClass::SubstDrive;
  }
  if (p[8] == 1) return DriveClass::RamDisk;
  if (media == 0xF8) return DriveClass::FixedDisk;
  if (media >= 0xFC && fatSize != 2) return DriveClass::SpecialMedia;
  if (media >= 0xF9) {
    switch (highest) {
      case 355: return DriveClass::Floppy360K;
      case 714:
      case 1423: return DriveClass::Floppy720K;
      case 2372: return DriveClass::Floppy1200K;
      default: return DriveClass::OtherFloppy;
    }
  }
  if (media == 0xF0 && highest == 2848) return DriveClass::Floppy1440K;
  if (cd && IsCdRomDrive(letter)) return DriveClass::CdRomDrive;
  return DriveClass::UnknownDisk;
}

bool IsFloppyDrive(char letter) {
  DriveClass c;
  // A SUBST drive is followed to the drive it stands for; the 26 letters
  // bound the walk should two SUBST drives name each other.
  for (int guard = 0; guard < 26; ++guard) {
    char real = letter;
    c = GetDriveClass(letter, real);
    // Relies on the floppy classes being the lowest values of the enumeration, 0 to 4; a new class
    // must not be put among them.
    if (c != DriveClass::SubstDrive) return uint8_t(c) <= uint8_t(DriveClass::OtherFloppy);
    letter = real;
  }
  return false;
}

std::string_view DriveClassText(DriveClass c) {
  switch (c) {
    case DriveClass::Floppy360K: return "360K floppy";
    case DriveClass::Floppy720K: return "720K floppy";
    case DriveClass::Floppy1200K: return "1.2M floppy";
    case DriveClass::Floppy1440K: return "1.44M floppy";
    case DriveClass::OtherFloppy: return "floppy";
    case DriveClass::SpecialMedia: return "special media";
    case DriveClass::FixedDisk: return "fixed disk";
    case DriveClass::RamDisk: return "RAM disk";
    case DriveClass::SubstDrive: return "SUBST drive";
    case DriveClass::UnknownDisk: return "unknown disk";
    case DriveClass::InvalidDrive: return "invalid drive";
    case DriveClass::NetworkDrive: return "network drive";
    case DriveClass::CdRomDrive: return "CD-ROM drive";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace kvn
