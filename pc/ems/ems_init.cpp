// Placeholder bring-up, replaced by the device's owner.
#include "pc/internal/devices.h"

namespace pc::internal {

bool InitEms(const BootOptions&, std::string&) { return true; }
void ShutdownEms() {}

}  // namespace pc::internal
