// A host directory as DOS sees it: its entries in host order with their
// unique 8.3 names. Mappings are cached, keyed by the directory's identity
// and change times, so a changed directory is read again. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc::dos {

enum class EntryKind : uint8_t {
  File,     // a regular file, or a link to one inside the drive
  Dir,      // a directory, or a link to one inside the drive
  Special,  // device, socket, pipe, dangling link, link leading off the drive
};

struct MappedEntry {
  std::string host;  // the host name
  std::string dos;   // the unique 8.3 name, upper case
  EntryKind kind;
  bool link;             // a symbolic link (stat follows it; it stays inside)
  bool removed = false;  // the PC removed it since the directory was read
};

struct DirMap {
  std::vector<MappedEntry> entries;  // host order
  // The names' index, made when a name is first looked up: most mappings
  // a walk makes are only ever listed. The PC's thread alone touches it.
  mutable std::unordered_map<std::string, uint32_t> byDos;
  mutable bool indexed = false;
  bool collided = false;  // some names were mangled again to stay unique
  // The host names by their upper case (UpperUtf8), made when a long name
  // is first looked up without its case.
  mutable std::unordered_multimap<std::string, uint32_t> byFolded;
  mutable bool folded = false;
  void Index() const;
  const MappedEntry* Find(std::string_view dosName) const;
  const MappedEntry* FindHost(std::string_view hostName) const;
  // The entries whose host names differ from `hostName` in case alone (an
  // equal one included), the first byte-wise first.
  std::vector<const MappedEntry*> FindFolded(std::string_view hostName) const;
};

// The mapping of a host directory of a drive (`realRoot` bounds its links).
// Null with error 3 when the directory cannot be read.
//
// A path look-up trusts a settled mapping checked within the last second
// without looking (`*cached` then says so: a name it lacks is worth a fresh
// look), and otherwise one whose directory times have not moved, settled or
// brought up to date by the PC after its own change. With `dirFd` the
// directory is checked now and stays open for the caller, who closes it;
// `dirStat` then has what the host said of the directory itself. Without
// `keep` a mapping read afresh is not cached (a walk passes each directory
// once).
std::shared_ptr<const DirMap> MapDirectory(const std::string& hostDir, const std::string& realRoot, uint16_t& error,
                                           bool* cached = nullptr, int* dirFd = nullptr,
                                           struct statx* dirStat = nullptr, bool keep = true);
// What the mapping of a file already asked the host (a name without a dot
// is asked whether it runs, a link what it leads to): the file's mode and
// size, so that a walk need not ask again.
struct KnownStat {
  bool have = false;
  uint32_t mode = 0;
  uint64_t size = 0;
};
// Reads an open directory's entries into a mapping without touching the
// cache: safe on any thread. `known`, when given, gets a KnownStat for each
// entry, in the mapping's order. Null, with errno, when a read of its names
// fails: a part of a directory is never taken for all of it.
std::shared_ptr<DirMap> ReadDirectoryFd(int fd, const std::string& hostDir, const std::string& realRoot,
                                        std::vector<KnownStat>* known = nullptr);
// Takes a mapping read elsewhere (ahead of a search) into the cache, as a
// search's own reading of the directory would.
void AdoptDirectory(const std::string& hostDir, const struct statx& sx, std::shared_ptr<DirMap> map, bool settled);
// A look-up of one name, looking again when a trusted mapping lacks it.
// `mapError`, when given, has MapDirectory's error when there is no mapping.
const MappedEntry* FindInDirectory(const std::string& hostDir, const std::string& realRoot, std::string_view dosName,
                                   std::shared_ptr<const DirMap>& map, uint16_t* mapError = nullptr);
// A host error of a directory as DOS says it: 5 for a permission, 30 for a
// failing disk, 3 for what is not there (or no directory).
uint16_t HostDirError(int error);
// False when the host refuses to enter the directory (no search permission).
bool Enterable(const std::string& hostDir);
// The DOS name a host directory shows for one of its host names, "" when
// it has none.
std::string DosNameOfHost(const std::string& hostDir, const std::string& realRoot, std::string_view hostName);
// The entry that shows `dosName` (upper case, no mangled shape) read
// straight from the directory, without mapping the rest: a mapping of none
// or one entry; null when the directory cannot be read.
std::shared_ptr<const DirMap> ProbeDirectory(const std::string& hostDir, const std::string& realRoot,
                                             std::string_view dosName);
// One host name of a directory as it stands, looked at without mapping the
// directory: `found` is false when there is no such entry (a mount point of
// a pseudo file system is none). `out.dos` is the entry's 8.3 name before
// the directory makes the names unique. Errors: 5 (no permission), 3.
uint16_t EntryNamed(const std::string& hostDir, const std::string& realRoot, std::string_view hostName,
                    MappedEntry& out, bool& found);
// Forgets a directory (and every folder path found within a FolderTrust).
void InvalidateDirectory(const std::string& hostDir);
// While a FolderTrust lives (folder_trust.h); the epoch changes with each
// new one and with every renewal.
bool TrustingFolders();
uint64_t FolderTrustEpoch();
// The folder paths ResolveDir found within the FolderTrust (dos_path.cpp).
void ForgetResolvedDirs();
// After the PC made or removed an entry: the cached mapping follows, so a
// thousand files copied into one directory do not read it a thousand times.
// `dosName` is the created entry's 8.3 name (its host name upper-cased);
// a name made through the long-name services comes as its host name
// itself, and its 8.3 name is worked out from it.
void NoteCreated(const std::string& hostDir, const std::string& hostName, const std::string& dosName, EntryKind kind);
void NoteRemoved(const std::string& hostDir, const std::string& hostName);

// How long after a directory's last change its unchanged times prove that
// nothing changed since: a few clock ticks on a local file system with
// fine stamps, two seconds elsewhere. `fd` is open on the file system of
// `dev`. Safe on any thread.
int64_t SettleNs(int fd, dev_t dev);
// Whether a reading whose look at the times began at `readWallNs` (WallNs)
// was made long enough after the times it saw.
bool SettledSince(int64_t readWallNs, int64_t span, int64_t mtimeNs, int64_t ctimeNs);
// The host's wall clock as it stamps changes (its coarse reading).
int64_t WallNs();

// Whether a host path stays inside the drive once its links are followed,
// and what it is then.
EntryKind KindOfLinkTarget(const std::string& hostPath, const std::string& realRoot);

}  // namespace pc::dos
