// How Boot brings the devices of the PC up and down. Each device folder
// implements its own pair; Boot calls them in this order, Shutdown in reverse.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/boot/boot.h"

namespace pc::internal {

bool InitMemory(const BootOptions& options, std::string& error);   // machine/
void ShutdownMemory();
bool InitDos(const BootOptions& options, std::string& error);      // dos/
void ShutdownDos();
bool InitEms(const BootOptions& options, std::string& error);      // ems/
void ShutdownEms();
bool InitProgram(const BootOptions& options, std::string& error);  // program/
void ShutdownProgram();
// Screen, keyboard and mouse on the console Boot was given.
bool InitConsole(BootOptions& options, std::string& error);        // console/
void ShutdownConsole();

}  // namespace pc::internal

#include <cstddef>
#include <cstdint>

namespace pc::internal {

// console/: DOS handles 1 and 2. While the screen is in use the bytes go
// through the BIOS teletype; before and after, to the host terminal as lines.
void WriteStdStream(int handle, const uint8_t* data, size_t size);

// console/: hand the terminal to a child program in its normal state, and
// take it back (with a full redraw) when the child has ended.
void SuspendConsole();
void ResumeConsole();

// machine/: raise a software interrupt the keyboard causes (23h for Ctrl+C,
// 1Bh for Ctrl+Break): runs the handler its vector points at, if any.
void RaiseInterrupt(uint8_t vector);

// machine/: the clock. A headless console switches to a virtual clock that
// moves only when advanced.
void UseVirtualClock(bool on);
void AdvanceVirtualClock(uint64_t ms);

}  // namespace pc::internal
