// The program device's side of boot, for boot.cpp; and for program_init.cpp:
// a PC that goes down without EndProgram still runs the exit procedures,
// while DOS is up for them.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/machine/machine.h"

namespace pc::internal {

bool InitProgram(const BootOptions& options, std::string& error);
void ShutdownProgram();

void RunExitProcs();

}  // namespace pc::internal
