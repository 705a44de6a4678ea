// The video device's side of boot and of the console.
#pragma once

#include "pc/internal/inside_pc.h"

#include "pc/machine/machine.h"

namespace pc::internal {

// At boot: the display class decided, the terminal's rows known.
void InitVideo(DisplayClass display);
void ShutdownVideo();

// The screen is in use from the first mode set, font switch, teletype call
// or change to video memory; before that, output goes to the host terminal.
bool ScreenInUse();
// Every cell blank (character 00h or 20h): the program cleared the screen.
bool ScreenBlank();

}  // namespace pc::internal
