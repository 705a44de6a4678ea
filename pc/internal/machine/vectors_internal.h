// Vector table bring-up, for memory.cpp and boot.cpp.
#pragma once

#include "pc/internal/inside_pc.h"

#include "pc/machine/machine.h"

namespace pc::internal {

// The table and the ROM handler entries of a freshly booted PC: video, keyboard, DOS,
// critical error and multiplex always; EMS when the machine has a manager.
void SetupVectors(const MachineDescription& machine);
// INT 33h once the console has said whether a mouse driver is there.
void SetMouseVector(bool present);
// The PC's own INT 23h: ends the program, as DOS's Ctrl+C handler does.
void SetBreakTerminates(void (*terminate)(int exitCode));
void ResetVectorHandlers();

// Raises a software interrupt the keyboard causes (23h for Ctrl+C, 1Bh for
// Ctrl+Break): runs the handler its vector points at, if any.
void RaiseInterrupt(uint8_t vector);

}  // namespace pc::internal
