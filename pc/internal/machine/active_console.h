// The console the booted PC runs on, for the devices of pc/ only.
#pragma once

#include "pc/internal/inside_pc.h"

#include "pc/console/console.h"

namespace pc::internal {

Console* ActiveConsole();   // null before Boot and after Shutdown

// Lines of standard output since the program last cleared the screen; a
// mode set or a blank screen starts them anew.
void ClearPartingLines();

}  // namespace pc::internal
