// The overlaid start-up set-up: the pack made ready for this program before
// the key sets, the mouse and the help hook are put on it.
#pragma once

namespace kvn::ovr {

// Every table back to its default keys, and the DOS services told that the
// program keeps its full names in 79-character strings.
void StartupSetup();

}  // namespace kvn::ovr
