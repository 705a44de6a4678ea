// DOS's side of boot, and what it tells the program device.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/machine/machine.h"

namespace pc::internal {

bool InitDos(const BootOptions& options, std::string& error);
void ShutdownDos();

// The letter of the drive the PC gave the program's own folder because no
// drive of the machine held it; 0 when there is none.
char ProgramDriveLetter();

}  // namespace pc::internal
