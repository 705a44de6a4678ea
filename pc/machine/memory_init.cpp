// Placeholder bring-up, replaced by the device's owner.
#include "pc/internal/devices.h"

namespace pc::internal {

bool InitMemory(const BootOptions&, std::string&) { return true; }
void ShutdownMemory() {}

}  // namespace pc::internal
