// Starting and stopping the PC a program runs on: the one place that knows
// every device and the order they come up in. Exactly one PC exists in a
// process at a time; every service of pc/ works on it.
#pragma once

#include <string>

#include "pc/machine/machine.h"

namespace pc {

// Builds the PC: memory, BIOS data area, vectors, DOS, EMS, screen, keyboard,
// mouse. Returns false with a one-line reason on failure.
bool Boot(BootOptions options, std::string& error);

// Ends the PC: frees EMS pages, closes handles, gives the terminal back.
void Shutdown();

// For programs: reads the machine description from the environment and boots
// on the real terminal; on a bad description prints the one line on standard
// error and returns false.
bool BootFromEnvironment(const std::string& programPath, uint32_t imageBytes);

}  // namespace pc
