// What kind of drive a letter names, from its drive parameter block, the
// CD-ROM extensions and the network shell's drive flags: the swap engine
// never puts its swap file on a floppy disk, and the system information
// window shows the class of every drive.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvn {

enum class DriveClass : uint8_t {
  Floppy360K = 0,
  Floppy720K = 1,
  Floppy1200K = 2,
  Floppy1440K = 3,
  OtherFloppy = 4,
  SpecialMedia = 5,
  FixedDisk = 6,
  RamDisk = 7,
  SubstDrive = 8,
  UnknownDisk = 9,
  InvalidDrive = 10,
  NetworkDrive = 11,
  CdRomDrive = 12,
};

// The class of `letter`; `realLetter` is the drive a SUBST drive stands for
// (the letter itself for every other class).
DriveClass GetDriveClass(char letter, char& realLetter);
// A floppy drive, or a SUBST drive that leads to one.
bool IsFloppyDrive(char letter);
// The CD-ROM extensions are installed and list at least one drive.
bool CdRomServicesPresent();
bool IsCdRomDrive(char letter);

// A few words for a class, as the system information window shows it.
std::string_view DriveClassText(DriveClass c);

}  // namespace kvn
