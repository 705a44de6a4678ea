// Attributes, sizes and times of host entries as DOS shows them, and the
// user.DOSATTRIB extended attribute that keeps hidden, system and archive.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/internal/dos/dir_map.h"

namespace pc::dos {

// Every form Samba writes: "0x20" (with or without a NUL), "20", and the
// binary records after a NUL-terminated hex prefix. Nullopt when none fits.
std::optional<uint32_t> ParseDosAttrib(const uint8_t* data, size_t size);
// The attribute of a host path (links followed), nullopt when it has none or
// the file system keeps no extended attributes.
std::optional<uint32_t> ReadDosAttrib(const std::string& hostPath);
// The same of an open file; false (errno set) where they cannot be read
// for another cause than there being none or the file system keeping none
// (a failing disk, a refusal): attributes taken for none then would be
// wrong ones.
bool ReadDosAttribFd(int fd, std::optional<uint32_t>& out);
// Writes "0x%x" with no NUL, as all the readers of the convention take it.
// False when the host cannot store it.
bool WriteDosAttrib(const std::string& hostPath, uint8_t value);

struct EntryInfo {
  uint8_t attr = 0;
  uint32_t size = 0;
  uint32_t time = 0;  // packed DOS stamp
  uint32_t mode = 0;  // host mode bits
  // Which host file it is: device and inode, and when the file was made
  // (nanoseconds; 0 where the host keeps no birth time), so an inode
  // number used again for a new file tells another file.
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t born = 0;
  // The host's change time (nanoseconds) where it tells that nothing
  // changed since the look: the look came long enough after it that any
  // later change, of the data, the permissions or the DOS attributes, gives
  // another one whatever the file system's clock grain (kChangeGrainNs). 0
  // where not known or too recent.
  int64_t changed = 0;
};

// The coarsest grain of a file system's times (FAT's two seconds): a
// change time older than this at a look is one no later change repeats.
constexpr int64_t kChangeGrainNs = 2'000'000'000;
// The host's clock as file times take it (nanoseconds), cheaply.
int64_t HostNowNs();
// EntryInfo::changed from a look at `lookedNs` (0: not known).
int64_t ChangedNs(const struct statx& sx, int64_t lookedNs);

// When the host made the file, in nanoseconds; 0 where it keeps no such time.
uint64_t BornNs(const struct statx& sx);

// Looks an entry of a directory up (the directory open as `dirFd`, its host
// path `hostDir`): size and time from one statx, hidden, system and archive
// from the extended attribute. False when it has gone.
bool InfoOfEntry(int dirFd, const std::string& hostDir, const MappedEntry& entry, EntryInfo& out);

// InfoOfEntry in two halves: what the host says of the entry (system calls
// only, so a worker thread may ask), then the DOS view of it, which reads
// the time zone and stays on the PC's own thread.
struct HostFacts {
  struct statx sx;
  std::optional<uint32_t> xattr;
  bool found = false;  // false: the entry has gone, or could not be looked at
  // The errno of a look at the entry that failed for another cause than
  // its having gone (a failing disk, a refusal): it is there, but what it
  // is is not known, so a listing that left it out would be short. 0 else.
  int error = 0;
  int64_t looked = 0;  // HostNowNs just before the look, for EntryInfo::changed
};
// An entry named ".." is asked only for its time (see InfoOfDirFd).
// `attrOnly` asks for the extended attribute alone (a count of directories
// needs no size or time): the facts then say a writable directory.
void FetchFacts(int dirFd, const std::string& hostDir, const MappedEntry& entry, HostFacts& out, bool attrOnly = false);
bool InfoFromFacts(const MappedEntry& entry, const HostFacts& facts, EntryInfo& out);
// What a walk of the tree needs of an entry, and no more (no time, which
// also keeps it free of the time zone, so a worker may ask): `namesOnly`
// reads the extended attribute alone, as FetchFacts's `attrOnly` does;
// otherwise one statx gives the kind, size and identity, and the extended
// attribute is read except for an empty file, whose attributes change no
// total. False when the entry has gone or cannot be looked at; `error` has
// the host's errno then (EACCES: the directory cannot be entered).
// `known`: what the mapping already asked of a file, which is not asked again.
bool FetchWalkInfo(int dirFd, const std::string& hostDir, const MappedEntry& entry, bool namesOnly, EntryInfo& out,
                   int& error, const KnownStat* known = nullptr);
// The same for a host path (a drive's root included).
bool InfoOfPath(const std::string& hostPath, EntryKind kind, EntryInfo& out);

// "." ("" here) or ".." of an open directory: DOS gives them the directory
// bit alone, so only their time is asked for.
bool InfoOfDirFd(int dirFd, const char* name, EntryInfo& out);
// The same from what the host already said of it.
void DotInfo(const struct statx& sx, EntryInfo& out);

// The attribute from what the host says. `xattr` as ReadDosAttrib gave it.
uint8_t DosAttrOf(EntryKind kind, uint32_t mode, bool dotName, std::optional<uint32_t> xattr);

}  // namespace pc::dos
