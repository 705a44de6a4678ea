// DOS error codes as the services of the PC return them, and the run-time's
// pending error: a failing service leaves its code pending until the caller
// reads it (reading clears it), as a Pascal run-time keeps its IOResult.
#pragma once

#include <cstdint>

namespace pc {

// clang-format off
// Code                         Value  DOS meaning
constexpr uint16_t kDosOk              = 0;
constexpr uint16_t kInvalidFunction    = 1;
constexpr uint16_t kFileNotFound       = 2;
constexpr uint16_t kPathNotFound       = 3;
constexpr uint16_t kTooManyOpenFiles   = 4;
constexpr uint16_t kAccessDenied       = 5;
constexpr uint16_t kInvalidHandle      = 6;
constexpr uint16_t kNotEnoughMemory    = 8;
constexpr uint16_t kInvalidAccessCode  = 12;
constexpr uint16_t kInvalidData        = 13;
constexpr uint16_t kInvalidDrive       = 15;
constexpr uint16_t kCurrentDirectory   = 16;
constexpr uint16_t kNotSameDevice      = 17;
constexpr uint16_t kNoMoreFiles        = 18;
constexpr uint16_t kWriteProtected     = 19;
constexpr uint16_t kDriveNotReady      = 21;
constexpr uint16_t kWriteFault         = 29;  // the disk failed a write (the host's EIO)
constexpr uint16_t kReadFault          = 30;  // the disk failed a read
constexpr uint16_t kGeneralFailure     = 31;  // any other host failure
constexpr uint16_t kSharingViolation   = 32;
constexpr uint16_t kEntryChanged       = 34;  // DOS's "invalid disk change": here, a name
                                              // no longer stands for the file it was listed for
constexpr uint16_t kDiskFull           = 39;  // DOS 4's "insufficient disk space"
constexpr uint16_t kFileExists         = 80;
constexpr uint16_t kCannotMakeDir      = 82;
// clang-format on

// Reads the pending error and clears it (0: none since the last read).
uint16_t DosError();
// Looks at the pending error without clearing it.
uint16_t PeekDosError();
// Sets the pending error (0 clears it). Every service of pc/dos that fails
// calls this with its result; a service that succeeds leaves it alone.
void SetDosError(uint16_t code);

}  // namespace pc
