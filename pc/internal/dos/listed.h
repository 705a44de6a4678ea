// Which host file each name stood for when a directory search listed it.
// A name's host file can change under it: another program removes
// README.TXT beside readme.txt, and README.TXT becomes the short name of
// readme.txt; or it replaces a file by a new one of the same name. The
// services that change or remove an entry act only on the host file (device
// and inode) a name stood for when it was listed, and refuse otherwise.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstdint>
#include <optional>
#include <string>

#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/host_attr.h"

namespace pc::dos {

// A search of the host directory `hostDir` listed `entry`, the host file
// described by `info`. A search for one exact name lists nothing: it looks
// at what a name stands for now, and the user chose from a listing.
void NoteListed(const std::string& hostDir, const MappedEntry& entry, const EntryInfo& info);
// The long search listed it: under its 8.3 name and under its host name,
// for a program may use either.
void NoteListedLong(const std::string& hostDir, const MappedEntry& entry, const EntryInfo& info);
// Before a change to the entry the name `name` (the last part of the path)
// stands for now (`entry`, as ResolveEntry found it): 0 when it is the host
// file the name was listed for, or the name was not listed (or no longer
// remembered); 2 when that file is gone; 34 (kEntryChanged) when the name
// stands for another file now. A host name is checked against what the
// long search listed under it and, spelled as an 8.3 name, under that too;
// an entry found by a host name's letters alone among several is 5, for no
// listing can say which one was meant. An entry that does not exist is 0:
// the caller has its own answer for that.
uint16_t CheckListed(const HostEntry& entry, const std::string& name);
// What an open of the file a name stands for saw of it.
struct SeenFile {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t born = 0;
  int64_t changed = 0;  // the host's change time, nanoseconds
};
// CheckListed for the file open under the name now, told by what its open
// saw instead of by another look at the name. `attr` gets the attributes
// the listing saw where it knew the file's change time and the open saw
// the same one: a change of the permissions or of the DOS attributes since
// would have given another, so they still hold. Left empty otherwise.
uint16_t CheckListedOpen(const HostEntry& entry, const std::string& name, const SeenFile& seen,
                         std::optional<uint8_t>& attr);
// The PC itself removed, renamed or made the entry of the name (an 8.3 name
// or a host name): what was listed under it, under its other name and under
// the host name an 8.3 service makes of it no longer holds.
void ForgetListed(const std::string& hostDir, const std::string& name);
// The PC itself renamed or removed the directory `hostDir`: what was listed
// in it and below it no longer holds, whatever comes to that path later.
void ForgetListedBelow(const std::string& hostDir);
// Forgets every directory (the PC's start and end).
void ResetListed();

}  // namespace pc::dos
