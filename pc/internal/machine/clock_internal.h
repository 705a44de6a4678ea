// The clock's bring-up, for boot.cpp.
#pragma once

#include "pc/internal/inside_pc.h"

namespace pc::internal {

void RestartClock();

}  // namespace pc::internal
