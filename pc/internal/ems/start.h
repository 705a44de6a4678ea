// The expanded-memory manager's side of boot.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/machine/machine.h"

namespace pc::internal {

bool InitEms(const BootOptions& options, std::string& error);
void ShutdownEms();

}  // namespace pc::internal
