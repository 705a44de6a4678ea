// The BIOS keyboard's side of boot and of the console.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>

namespace pc::internal {

void InitKeyboard();
// Keys in the buffer (the program may have moved head and tail itself).
int KeysBuffered();

}  // namespace pc::internal
