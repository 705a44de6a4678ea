// The system information window.
#pragma once

#include <string>
#include <vector>

namespace kvn::ovr {

// The window's lines: DOS, memory, EMS, display, mouse, and each drive
// with its class, label and host folder.
std::vector<std::string> SystemInfoLines();
// Shows them in a framed window until a key or a click.
void ShowSystemInfo();

}  // namespace kvn::ovr
