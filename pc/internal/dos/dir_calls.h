// The host calls a directory read makes, one helper per kind of call. Each
// passes the PC's one door of host calls (pc/machine/host_calls.h) as a kind of
// its own (OpenDir, StatDir, ReadDir, StatEntry, DosAttrib, CanEnter), so a
// test makes a directory's reading fail as a failing disk would, there as
// for any other call. Safe on any thread: the read-ahead workers call them
// too. The name the door is told is the directory's host path for OpenDir
// and CanEnter, the entry's name (relative to its directory) for StatEntry
// and DosAttrib, "" for StatDir and ReadDir. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace pc::dos {

// open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC [| O_NOFOLLOW]); -1 and errno.
int HostOpenDir(const char* path, bool noFollow = false);
// openat(dirFd, name) of a subdirectory, as HostOpenDir(…, true) opens it;
// `path` is its host path, for the door.
int HostOpenDirAt(int dirFd, const char* name, const char* path);
// statx of the open directory itself.
int HostStatDir(int dirFd, unsigned mask, struct statx* out);
// One getdents64 of an open directory: bytes read, 0 at the end, -1 and errno.
long HostReadDir(int dirFd, void* buf, size_t size);
// statx of an entry of an open directory.
int HostStatEntry(int dirFd, const char* name, int flags, unsigned mask, struct statx* out);
// The user.DOSATTRIB value of an entry of an open directory (links
// followed) into buf: its length, or -1 and errno (ENODATA: none). `hostDir`
// is the directory's host path, for hosts that cannot look a name up from
// an open directory.
long HostDosAttrib(int dirFd, const char* hostDir, const char* name, void* buf, size_t size);
// The same of an open file or directory itself (`path` for the door).
long HostDosAttribFd(int fd, const char* path, void* buf, size_t size);
void HostClose(int fd);
// faccessat(path, X_OK, AT_EACCESS): 0, or -1 and errno.
int HostCanEnter(const char* path);
// The same of an open directory (`path` for hosts that cannot ask an open
// directory, and for the door).
int HostCanEnterFd(int dirFd, const char* path);

}  // namespace pc::dos
