// For program_init.cpp: a PC that goes down without EndProgram still runs
// the exit procedures, while DOS is up for them.
#pragma once

#include "pc/internal/inside_pc.h"

namespace pc::internal {

void RunExitProcs();

}  // namespace pc::internal
