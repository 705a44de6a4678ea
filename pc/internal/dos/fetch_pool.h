// The host facts of a search's entries, fetched ahead on a few worker
// threads so that the kernel's look-ups in one directory overlap. The PC
// stays single-threaded: only FetchFacts runs on the workers, and a search
// hands its entries out in host order as if it had asked for each in turn.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/host_attr.h"

namespace pc::dos {

// The entries of one directory whose facts are wanted, in the order the
// search returns them. Made and read by the PC's thread; workers only claim
// and fetch entries.
class FactsBatch {
 public:
  // `attrOnly`: only the extended attributes are fetched (see FetchFacts).
  FactsBatch(int dirFd, std::string hostDir, std::shared_ptr<const DirMap> map, std::vector<uint32_t> indices,
             bool attrOnly = false);
  ~FactsBatch();
  FactsBatch(const FactsBatch&) = delete;
  FactsBatch& operator=(const FactsBatch&) = delete;

  size_t size() const { return indices_.size(); }
  // Stands for ".." among the indices: its time is fetched ahead too.
  static constexpr uint32_t kParent = 0xFFFFFFFF;
  // The index into the map's entries of the k-th wanted entry.
  uint32_t IndexAt(size_t k) const { return indices_[k]; }
  // The facts of the k-th entry, fetched here when no worker has begun it.
  // True while nothing the PC did to the host since the batch began can
  // have made them stale; false then, and the caller asks afresh.
  bool Take(size_t k, HostFacts& out);
  // Hands nothing more out and returns once no worker is still fetching,
  // so the directory may be closed. Safe to call more than once.
  void Abandon();

  // For the workers: claims and fetches one entry; false when none is left.
  bool WorkOne();

 private:
  void Fetch(size_t k);
  // The head entry or the tail entry, claimed; false when none is left.
  bool ClaimHead(size_t& k);
  bool ClaimTail(size_t& k);

  const int dirFd_;
  const std::string hostDir_;
  const std::shared_ptr<const DirMap> map_;
  const std::vector<uint32_t> indices_;
  const uint64_t generation_;
  const bool attrOnly_;
  std::unique_ptr<HostFacts[]> facts_;
  std::unique_ptr<std::atomic<uint32_t>[]> done_;
  // The entries nobody has claimed yet, [head, tail): the search takes
  // them from the front in its order, the workers from the back, so the
  // search seldom waits for an entry a worker is still on.
  std::atomic<uint64_t> unclaimed_;  // head in the low half, tail in the high
  std::atomic<int> busy_{0};         // workers between claiming and finishing
  bool abandoned_ = false;           // the PC's thread's own flag
};

// A batch for a search's entries, already posted to the workers; null when
// there are too few entries to be worth it or no worker can be had (then
// the search asks for each entry itself).
std::shared_ptr<FactsBatch> StartFacts(int dirFd, const std::string& hostDir, std::shared_ptr<const DirMap> map,
                                       std::vector<uint32_t> indices, bool attrOnly = false);
// The PC changed something on the host (wrote, truncated, stamped, made,
// removed or renamed an entry, set attributes): facts fetched ahead are
// no longer to be trusted.
void NoteHostChange();
// How many such changes the PC has made so far.
uint64_t HostChangeCount();
// Stops and joins the workers (Shutdown); they start again when needed.
void StopFactsPool();
// How many workers the pool runs: by default one fewer than the host's
// cores, at most three (none on a single core). 0 makes every search ask
// for its entries itself. Takes effect from the next batch on.
unsigned FactsWorkers();
void SetFactsWorkers(unsigned count);
// How many of them sleep for want of work just now.
unsigned IdleWorkers();
// The workers' thread name, as ps and /proc show it.
inline constexpr char kFactsWorkerName[] = "dos fetch";
// Work the workers do when no search is waiting for facts, newest first.
// Run at most once, on a worker; dropped unrun when the pool stops.
class PoolTask {
 public:
  virtual ~PoolTask() = default;
  virtual void Run() = 0;
};
// False when no worker runs or can be started.
bool PostTask(std::shared_ptr<PoolTask> task);
// Batches of fewer entries are fetched by the search itself.
constexpr size_t kMinFactsBatch = 8;

}  // namespace pc::dos
