// The machine's side of boot: its memory, its description and the switch.
// Boot (pc/boot) turns the switch on once every device is up and hands it
// the way the devices go down, so that what ends the PC from the devices
// (a program's end, a signal while a child runs) needs to know none of them.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/machine/machine.h"

namespace pc::internal {

bool InitMemory(const BootOptions& options, std::string& error);
void ShutdownMemory();

// The description Machine() gives, from the start of Boot on.
void SetMachine(const MachineDescription& machine);

// From PowerOn on, Booted() is true; PowerOff runs `shutdown` (once) and
// Booted() is false again.
void PowerOn(void (*shutdown)());
void PowerOff();

}  // namespace pc::internal
