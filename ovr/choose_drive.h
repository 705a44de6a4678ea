// The drive choice: a small pick window of the drives the PC has.
#pragma once

#include <string>

namespace kvn::ovr {

// The letters of the drives that are there and ready, A to Z.
std::string ReadyDrives();

// Opens the window with the bar on `drive`; Enter or a click on a drive
// takes it into `drive` (upper case), Esc, the right button or a click
// outside the window keep it. The screen beneath is given back.
void ChooseDrive(char& drive);

}  // namespace kvn::ovr
