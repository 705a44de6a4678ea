// Subdirectories read ahead while a tree walk lists their parent: a worker
// opens each, maps its names and fetches its entries' facts, so that the
// walk's search of it finds everything ready. Only what a search would have
// found itself is handed out: the directory must be unchanged since, and
// facts go stale with any change the PC makes. Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/fetch_pool.h"

namespace pc::dos {

// Which entries a search of the read directory will hand out, in order;
// called on the workers, so it must look at nothing but the entry.
using ReadAheadFilter = bool (*)(const MappedEntry&);

// Queues the subdirectories of `hostDir` that `map` lists and `wanted`
// lets through, the first of them to be read first. Links are left for the
// search itself, so nothing is read off the drive.
// `attrOnly`: only their extended attributes are fetched (a count).
void ReadAheadChildren(const std::string& hostDir, const DirMap& map, const std::string& realRoot,
                       ReadAheadFilter wanted, bool attrOnly = false);

struct ReadAheadResult {
  int fd = -1;           // the open directory, now the caller's
  struct statx sx{};     // what the host says of it now
  std::shared_ptr<const DirMap> map;
  std::shared_ptr<FactsBatch> batch;  // kParent first, then `wanted` entries
};
// The directory as read ahead, when it was and still is as the host has it
// (then it is also taken into the mapping cache). False when there is none
// or it is of no use (or was read for another drive): the caller reads the directory itself.
bool TakeReadAhead(const std::string& hostDir, const std::string& realRoot, bool attrOnly, ReadAheadResult& out);

// Forgets everything read or queued ahead; what a worker is on finishes
// and is dropped.
void ClearReadAhead();
// How many directories may wait read or queued ahead; 0 reads none.
void SetReadAheadLimit(size_t limit);
constexpr size_t kDefaultReadAhead = 64;
// How long a directory must have stood unchanged for what was read of it
// ahead to be trusted, at most: the file system's own span (SettleNs) when
// that is shorter, 2 s by default. Tests shorten it for directories they
// have just made.
void SetReadAheadSettleNs(int64_t ns);

}  // namespace pc::dos
