// Placeholder bring-up, replaced by the device's owner.
#include "pc/internal/devices.h"

namespace pc::internal {

bool InitProgram(const BootOptions&, std::string&) { return true; }
void ShutdownProgram() {}

}  // namespace pc::internal
