// The video device's side of boot, of the console and of the mouse driver.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>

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
// Mode sets so far: the program's lines before the last one are gone from
// the screen.
unsigned ScreenClears();

// The mouse driver's software pointer, drawn over the screen: `pointer`
// gives its cell and masks, false while it is hidden. Null: no pointer.
using PointerSource = bool (*)(int& row, int& col, uint16_t& screenMask, uint16_t& cursorMask);
void SetPointerSource(PointerSource pointer);

}  // namespace pc::internal
