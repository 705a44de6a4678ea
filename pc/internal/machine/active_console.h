// The console the booted PC runs on, for the devices of pc/ only. The
// console device (pc/console) sets it at boot; the screen, the keyboard and
// the devices above them use it through the interface of console.h.
#pragma once

#include "pc/internal/inside_pc.h"

#include "pc/machine/console.h"

namespace pc::internal {

Console* ActiveConsole();  // null before Boot and after Shutdown
void SetActiveConsole(Console* console);

}  // namespace pc::internal
