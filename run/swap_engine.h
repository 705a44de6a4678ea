// The swap engine: runs a child program with almost all of the program's
// image moved out of conventional memory. The bytes from the end of the
// engine's resident section up to the top of the used heap go to expanded
// memory or to a hidden swap file, the program's memory block shrinks to
// what stays, DOS EXEC runs the child, and the block grows back and the
// bytes come home. While they are out, Ctrl+Break and Ctrl+C point at an
// IRET of the resident section, so only the child sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/machine/memory.h"

namespace kvn {

enum class RunEvent : uint8_t {
  BeforeRun,    // the store is reserved; the image is still in memory
  AfterRun,     // the image is back (only for a command line or a failure)
  RunFinished,  // always the last event of a run that got a store
};
using RunEventProc = void (*)(RunEvent);

// Results other than these are the error code DOS EXEC gave.
constexpr int16_t kRunOk = 0;
constexpr int16_t kRunNoStore = -5;    // neither EMS nor room for the swap file
constexpr int16_t kRunSwapFailed = 1;  // moving the image out failed, or the shrink

// Runs `commandLine` (program first; up to 255 characters) directly, or
// through COMSPEC with "/C" when `useShell` is set or the line is empty
// (then an interactive shell). `swapFileName` (79 characters at most) is
// created in the current directory when EMS cannot take the image.
int16_t RunSwapped(std::string_view commandLine, bool useShell, RunEventProc onEvent, std::string_view swapFileName);

// Of the last run that got a store (0 before any).
int32_t BytesToSwap();
bool EmsAllocated();

// Why the last run's result was kRunSwapFailed (which EXEC's error 1 also
// is): the copy into EMS, a write of the swap file, or DOS refusing to
// shrink the block. A write that failed has its DOS error; 0 for a short
// write, which is a full disk.
enum class SwapFailure : uint8_t { None, EmsCopy, FileWrite, Shrink };
SwapFailure LastSwapFailure();
uint16_t LastSwapWriteError();

// The engine's start-up: clears the state and makes the program's end free
// a store still reserved.
void InitSwapEngine();

// Where the swapped bytes begin: the first byte after the resident section.
pc::FarPtr SwapStart();

// An expanded-memory manager answers (INT 67h, the EMMXXXX0 device).
bool EmsPresentCheck();

// For tests: called while the image is out, after the child has ended and
// before the block grows back.
void SetWhileSwappedOut(std::function<void()> hook);

}  // namespace kvn
