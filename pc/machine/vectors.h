// The interrupt vector table (DOS 25h/35h) and C++ code behind vectors.
// Each vector is a far pointer into the PC's memory. C++ code that wants a
// vector of its own installs a handler: it gets a far pointer in the
// run-time's code area, so saving a vector and setting it back round-trips
// like on a PC.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/machine/memory.h"

namespace pc {

FarPtr GetIntVec(uint8_t vector);                // 35h
void SetIntVec(uint8_t vector, FarPtr handler);  // 25h

// Called with the vector number when an interrupt reaches the handler.
using InterruptHandler = std::function<void(uint8_t vector)>;
// A far pointer for `handler`, or a null pointer when all slots are taken.
FarPtr AddInterruptHandler(InterruptHandler handler);
void RemoveInterruptHandler(FarPtr slot);

// Runs what `vector` points at: a handler added above, an IRET (nothing
// happens), or one of the PC's own services. Returns false when the vector
// is null or points at bytes no handler stands behind (ignored).
bool CallInterrupt(uint8_t vector);

// The run-time's break handling. From Boot on, INT 1Bh and 23h point at the
// run-time's handlers, which only note the break, so a break never kills the
// program. Around a child the run-time hands the vectors back to the owners
// they had before it took them; Shutdown hands them back for good.
void HandBackBreakVectors();
void TakeOverBreakVectors();
// True once for every break noted since the last call.
bool TakeBreak();

// The IRET byte of the ROM that absent services and the BIOS's own INT 1Bh
// point at.
FarPtr RomIret();

}  // namespace pc
