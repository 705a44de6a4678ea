// Placeholder bring-up, replaced by the device's owner.
#include "pc/internal/devices.h"

namespace pc::internal {

bool InitConsole(BootOptions&, std::string&) { return true; }
void ShutdownConsole() {}

}  // namespace pc::internal
