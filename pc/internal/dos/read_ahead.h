// A walk of a drive's tree (the tree reader's and the directory count's
// searches, depth first from the root) read ahead by the workers. Each
// worker owns whole subtrees: it reads every directory of one depth first,
// with the facts of the entries the walk's searches hand out, and gives the
// subtree back in one piece. The PC's thread reads the directories nearest
// to where its walk stands itself, and the workers take those farthest
// from it, so neither waits on the other for a single directory. Facts go
// stale with any change the PC makes; such a directory is read again by
// the search. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/host_attr.h"

namespace pc::dos {

// What a walk's searches ask of every directory: the subdirectories and
// the files' sizes (a tree with totals), or the subdirectories' names alone
// (a count, a tree without totals).
enum class WalkNeeds : uint8_t { Totals, Names };

// Whether a walk's search (attribute 10h, every name) hands the entry out
// as far as its name and kind tell; safe on any thread.
bool WalkWanted(const MappedEntry& e, WalkNeeds needs);

// One entry a walk's search hands out, as a worker read it: no more than
// the search gives, so that a subtree waiting to be taken costs little.
struct WalkEntry {
  char dos[13];  // the 8.3 name, NUL-terminated
  uint8_t attr;
  bool found;  // false: gone, or not to be looked at
  uint32_t size;
  uint32_t subdir;  // a directory: its index into WalkDir::subdirs
};
// A subdirectory's host name and identity (the tree lists directories).
struct WalkSubdir {
  std::string host;
  bool link;
  EntryInfo info;
};
constexpr uint32_t kNoSubdir = 0xFFFFFFFF;

// One directory as a worker read it.
struct WalkDir {
  std::string hostDir;
  std::vector<WalkEntry> entries;  // WalkWanted entries, in host order
  std::vector<WalkSubdir> subdirs;
  size_t mapped = 0;        // entries the directory had in all
  uint64_t generation = 0;  // HostChangeCount() when it was read
};

// The PC's thread begins a walk with the search of a drive's root (read by
// the search itself): the root's subdirectories are offered to the workers.
void BeginWalk(const std::string& rootDir, const DirMap& map, const std::string& realRoot, WalkNeeds needs);
// A directory of the walk the search read itself: its subdirectories are
// offered to the workers, as the root's are.
void OfferChildren(const std::string& hostDir, const DirMap& map);
// The directory as read ahead; false when it was not, or is of no use
// (the PC changed the host since): the search reads it itself. A subtree a
// worker is still on is waited for.
bool TakeWalkDir(const std::string& hostDir, WalkNeeds needs, WalkDir& out);
// The root's search has ended: whatever is queued or read ahead is dropped,
// and the workers stop at their next directory.
void EndWalk();
// Whether a walk is going on.
bool Walking();
// A subdirectory the walk's search found hidden or system, which the walk
// leaves out: nothing more of it is read ahead.
void LeaveOutOfWalk(const std::string& hostDir);
// The subdirectory `dosName` of a directory the walk took read ahead on its
// way to where it stands (which the mapping cache does not hold), with the
// names' mapping in `map`; null when the walk has no word on it.
// A directory of the walk the search read itself, not cached: its
// subdirectories' names are kept the same way.
void KeepWalkNames(const std::string& hostDir, const DirMap& map);
const MappedEntry* WalkLookup(const std::string& hostDir, std::string_view dosName, std::shared_ptr<const DirMap>& map);

// Forgets everything read or queued ahead (the PC's start and end).
void ClearReadAhead();
// How many entries may wait read ahead of the walk; 0 reads none ahead.
void SetReadAheadLimit(size_t entries);
constexpr size_t kDefaultReadAhead = 65536;
// How many subtrees the workers have read, and how many of them were split
// to keep an idle worker busy (for the tests).
struct ReadAheadCounts {
  size_t subtrees = 0;
  size_t directories = 0;
};
ReadAheadCounts ReadAheadCounted();

}  // namespace pc::dos
