// The DOS of the running PC: its drives and their current directories.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine/machine.h"

namespace pc::dos {

struct Drive {
  bool present = false;
  DriveSpec described;
  std::string root;              // host directory of X:\ as given
  std::string realRoot;          // the same with links resolved: where links must stay
  std::vector<std::string> cwd;  // current directory below the root, DOS names
};

struct DosState {
  std::array<Drive, 26> drives;
  int current = 2;        // 0 for A:
  int programDrive = -1;  // the drive given to the program's own folder, if any
  uint8_t major = 6, minor = 22;
  bool ems = false;
  std::string hostPathVar;  // the host PATH, where the printer spooler is looked for
  unsigned fullNameLimit = 127;
};

DosState& State();
// The drive of a number (0 for A:), or null when there is none.
Drive* DriveAt(int index);
// Sets the pending error and returns the code, so callers can `return Fail(5)`.
uint16_t Fail(uint16_t code);

// Called by InitDos/ShutdownDos of the other service groups.
void ResetHandles();
void ResetSearches();
void ClearDirectoryCache();

}  // namespace pc::dos
