#include "pc/dos/device_names.h"

#include "pc/internal/dos/dos_state.h"
#include "pc/machine/ascii_case.h"

namespace pc {

DosDevice DosDeviceNamed(std::string_view name) {
  // Every path a service is given passes here: most names are no device by
  // their length alone.
  std::string_view base = name.substr(0, name.find('.'));
  if (base.size() < 3 || base.size() > 8) return DosDevice::None;
  char upper[8];
  for (size_t i = 0; i < base.size(); ++i) upper[i] = UpperAscii(base[i]);
  std::string_view shown(upper, base.size());
  for (const DosDeviceName& d : kDosDeviceNames) {
    if (shown != d.name) continue;
    if (d.device == DosDevice::Ems && !dos::State().ems) return DosDevice::None;  // no manager, no device
    return d.device;
  }
  return DosDevice::None;
}

}  // namespace pc
