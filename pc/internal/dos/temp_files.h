// The temporary files the PC makes (CreateTempFile) and how it knows which
// of them a running program still owns. Private to pc/dos.
//
// Every temporary file is named ~KVxxxxx.$$$ (x a hex digit; on the host
// ~kvxxxxx.$$$, as the PC makes names). While it has that name the PC keeps
// a descriptor of its own open on it, holding an open-file-description
// lock (F_OFD_SETLK), until a rename gives the file another name or it is
// removed; the lock goes with the process however it ends. A sweep removes
// files of the pattern whose lock it can take, holding it until the file is
// gone: what a killed program left. A file swept in the instant between
// its create and its maker's lock has no name when the maker holds the lock,
// and the maker makes another. A sweep runs only under an exclusive flock
// of the directory, which a switch that may hold another program's file
// under a temporary name for an instant keeps out with a shared one.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <string_view>

namespace pc::dos {

// The host name of a temporary file of the PC.
bool IsTempHostName(std::string_view hostName);
// Called with the fd of a temporary file just made, before any look at
// it: its lock, held by a descriptor of its own (the result; -1 where it
// cannot be held, so that a sweep of another program cannot tell it and
// leaves it).
int HoldTemp(int fd);
// Then, with what the one look at the file that follows saw (its links):
// it is owned from now on; false (the lock let go) when a sweep removed it
// before its lock was held, which leaves it without a name.
bool OwnTemp(int lockFd, dev_t dev, ino_t ino, uint64_t links);
bool AnyTempOwned();
bool OwnsTemp(dev_t dev, ino_t ino);
// The file has another name now, or is gone: no longer owned.
void DisownTemp(dev_t dev, ino_t ino);
// Removes the temporary files of the host directory that no running
// program owns; nothing else. Once per directory and run unless `again`.
void SweepTemps(const std::string& hostDir, bool again = false);
// The PC's start and end: every file disowned, every directory to sweep anew.
void ResetTemps();

}  // namespace pc::dos
