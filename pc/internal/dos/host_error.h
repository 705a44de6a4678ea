// A host error as a DOS program is told it. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>

#include "pc/dos/errors.h"

namespace pc::dos {

// What the failed call was doing: a disk that fails gives a read fault to
// a call that reads and a write fault to one that changes the disk.
enum class HostWork : uint8_t { Read, Write };

// Permissions are access denied (5), a name not there `notFound` (2, or 3
// for a path), a read-only file system write protected (19), a full one
// disk full (39), an I/O error a read or write fault (30, 29), anything
// the PC has no better word for a general failure (31).
uint16_t HostError(int error, HostWork work, uint16_t notFound = kFileNotFound);

}  // namespace pc::dos
