// Placeholder bring-up, replaced by the device's owner.
#include "pc/internal/devices.h"

namespace pc::internal {

bool InitDos(const BootOptions&, std::string&) { return true; }
void ShutdownDos() {}

}  // namespace pc::internal
