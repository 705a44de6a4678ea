// The names of DOS's character devices. In any directory, with any
// extension and in any case, such a name opens the device, never a file:
// no file can have one, under the 8.3 services or the long ones. The names
// DOS itself reserves (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, CLOCK$),
// and EMMXXXX0 while the PC has an expanded-memory manager.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// What the PC has behind a device name.
enum class DosDevice : uint8_t {
  None,      // no device: a file's name
  Con,       // the console
  Printer,   // the printer
  Nul,       // takes everything, gives nothing
  Ems,       // the expanded-memory manager
  NoDevice,  // a port or the clock the PC does not have: there as a name
};

struct DosDeviceName {
  std::string_view name;
  DosDevice device;
};

// clang-format off
inline constexpr DosDeviceName kDosDeviceNames[] = {
  {"CON",      DosDevice::Con},
  {"PRN",      DosDevice::Printer},
  {"AUX",      DosDevice::NoDevice},
  {"NUL",      DosDevice::Nul},
  {"COM1",     DosDevice::NoDevice},
  {"COM2",     DosDevice::NoDevice},
  {"COM3",     DosDevice::NoDevice},
  {"COM4",     DosDevice::NoDevice},
  {"LPT1",     DosDevice::Printer},
  {"LPT2",     DosDevice::NoDevice},
  {"LPT3",     DosDevice::NoDevice},
  {"CLOCK$",   DosDevice::NoDevice},
  {"EMMXXXX0", DosDevice::Ems},        // only while the PC has a manager
};
// clang-format on

// The device a name (the last part of a path, or a name alone) stands for:
// its part before the first ".", in any case.
DosDevice DosDeviceNamed(std::string_view name);
inline bool IsDosDeviceName(std::string_view name) { return DosDeviceNamed(name) != DosDevice::None; }

}  // namespace pc
