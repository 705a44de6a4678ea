// Throwing away keys typed ahead.
#pragma once

namespace common {

// Empties the BIOS keyboard buffer in one step.
void FlushKeyboard();

}  // namespace common
