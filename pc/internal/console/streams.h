// The console device's side of boot, and the standard streams and the
// terminal for the devices above it.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/machine/machine.h"

namespace pc::internal {

// Screen, keyboard and mouse on the console Boot was given.
bool InitConsole(BootOptions& options, std::string& error);
void ShutdownConsole();

// DOS handles 1 and 2. While the screen is in use the bytes go through the
// BIOS teletype; before and after, to the host terminal as lines.
void WriteStdStream(int handle, const uint8_t* data, size_t size);

// Hand the terminal to a child program in its normal state, and take it
// back (with a full redraw) when the child has ended.
void SuspendConsole();
void ResumeConsole();

}  // namespace pc::internal
