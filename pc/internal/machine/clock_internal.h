// The clock's bring-up, for boot.cpp, and its virtual time for the headless
// console.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>

namespace pc::internal {

void RestartClock();

// A headless console switches to a virtual clock that moves only when
// advanced.
void UseVirtualClock(bool on);
void AdvanceVirtualClock(uint64_t ms);

// Waits `ms` (on the virtual clock: advances it).
void Sleep(unsigned ms);

}  // namespace pc::internal
