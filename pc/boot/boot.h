// Starting and stopping the PC a program runs on. Exactly one PC exists in a
// process at a time; every service of pc/ works on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/machine/machine.h"

namespace pc {

class Console;  // pc/console/console.h

struct BootOptions {
  MachineDescription machine;
  // Where the screen, keyboard and mouse are: the real terminal or a
  // headless console (pc/console/headless.h). Null: headless.
  std::unique_ptr<Console> console;
  // Host path of the program file being run (gives the DOS program name,
  // the directory searched for the overlay file, and the environment's tail).
  std::string programPath;
  // Host environment ("NAME=value") and current directory the program starts
  // with; empty: the process's own.
  std::vector<std::string> hostEnvironment;
  std::string hostCwd;
  // Size of the program image in bytes (code and data); the heap follows it.
  uint32_t imageBytes = 200 * 1024;
};

// Builds the PC: memory, BIOS data area, vectors, DOS, EMS, screen, keyboard,
// mouse. Returns false with a one-line reason on failure.
bool Boot(BootOptions options, std::string& error);

// Ends the PC: frees EMS pages, closes handles, gives the terminal back.
void Shutdown();

bool Booted();
const MachineDescription& Machine();

// DOS 30h: the version the PC reports, major in the low byte and minor in
// the high byte, as AL and AH hold them.
uint16_t DosVersion();

// For programs: reads the machine description from the environment and boots
// on the real terminal; on a bad description prints the one line on standard
// error and returns false.
bool BootFromEnvironment(const std::string& programPath, uint32_t imageBytes);

}  // namespace pc
