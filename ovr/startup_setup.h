// The overlaid start-up set-up: settings that a damaged or hand-edited
// program file could carry are made usable before anything is built on
// them.
#pragma once

#include "settings/config_block.h"

namespace kvn::ovr {

// True when the rectangle can hold a frame with at least one cell inside.
bool UsableWindow(const WindowRect& rect);

// A window rectangle that cannot be a frame gets its shipped corners back;
// a tree buffer of no bytes or fewer gets the shipped 250 directories.
void StartupSetup();

}  // namespace kvn::ovr
