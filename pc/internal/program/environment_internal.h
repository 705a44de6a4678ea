// Building the environment block at start, for program_init.cpp and tests.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>
#include <vector>

#include "pc/program/environment.h"

namespace pc::internal {

// The host environment in DOS form: COMSPEC first (the DOS name of
// COMMAND.COM beside `programPath`), PATH in DOS form, the rest as it is.
DosEnvironment DosFormEnvironment(const std::vector<std::string>& hostEnvironment,
                                  const std::string& programPath);
// Writes the block into `capacity` bytes at `seg`; variables that do not fit
// are left out from the last one back. Returns the bytes used.
uint32_t WriteEnvironment(uint16_t seg, uint32_t capacity, const DosEnvironment& env);

// dos/: the letter of the drive the PC gave the program's own folder because
// no drive of the machine held it; 0 when there is none.
char ProgramDriveLetter();

void SetProgramHostPath(const std::string& path);
const std::string& ProgramHostPath();

}  // namespace pc::internal
