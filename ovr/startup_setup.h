// The overlaid start-up set-up: the pack made ready for this program before
// the key sets, the mouse and the help hook are put on it, and settings that
// a damaged or hand-edited program file could carry made usable before
// anything is built on them.
#pragma once

#include "settings/config_block.h"

namespace kvn::ovr {

// True when the rectangle can hold a frame with at least one cell inside.
bool UsableWindow(const WindowRect& rect);

// Every table back to its default keys; the DOS services told that the
// program keeps its full names in 79-character strings; a window rectangle
// that cannot be a frame gets its shipped corners back; a tree buffer of no
// bytes or fewer gets the shipped 250 directories; a file mask that one
// could not type (none, a path, too long, characters no name holds) lists
// every file again.
void StartupSetup();

}  // namespace kvn::ovr
