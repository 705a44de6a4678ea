#include "pc/internal/dos/read_ahead.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unordered_map>

#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/host_calls.h"

namespace pc::dos {

bool WalkWanted(const MappedEntry& e, WalkNeeds needs) {
  if (e.removed || e.kind == EntryKind::Special || e.host[0] == '.') return false;
  return needs == WalkNeeds::Totals || e.kind == EntryKind::Dir;
}

namespace {

// Where a directory stands in the walk's order: the indices of the entries
// that lead to it from the root. A later key is walked later.
using Key = std::vector<uint32_t>;

std::string Child(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

struct Job {
  enum State : uint8_t { kQueued, kRunning, kReady, kDropped };
  std::string root;
  Key key;
  State state = kQueued;                // under the walk's lock
  std::vector<WalkDir> dirs;            // the subtree as read, for the PC
  size_t entries = 0;
};

// One walk at a time: the PC's thread walks one drive's tree.
struct Walk {
  std::mutex lock;
  std::condition_variable done;         // a job became ready
  std::atomic<uint64_t> session{0};     // bumped when a walk begins or ends
  std::atomic<bool> active{false};
  std::string realRoot;
  WalkNeeds needs = WalkNeeds::Totals;
  std::map<Key, std::shared_ptr<Job>> queue;                 // not begun, in walk order
  std::unordered_map<std::string, std::shared_ptr<Job>> jobs;  // by root: queued, running or ready
  std::atomic<size_t> limit{kDefaultReadAhead};
  std::atomic<size_t> held{0};          // entries read ahead and not yet taken
  size_t draining = 0;                  // drain tasks posted and not yet ended
  ReadAheadCounts counts;
  // The PC's thread's own: directories taken from finished jobs, and the
  // keys of the directories its walk passes through, deepest last.
  std::unordered_map<std::string, WalkDir> ready;
  std::vector<std::pair<std::string, Key>> path;
};

Walk& TheWalk() {
  static Walk walk;
  return walk;
}

void PostDrains(Walk& w, std::unique_lock<std::mutex>& held);

// Reads one directory of a job: false when it cannot be read at all (its
// subtree is then left to the search, which says why).
bool ReadOne(const std::string& dir, WalkNeeds needs, const std::string& realRoot, WalkDir& out) {
  int fd = HostOpenDir(dir.c_str(), true);
  if (fd < 0) return false;
  out.hostDir = dir;
  out.generation = HostChangeCount();
  const int64_t wallNs = WallNs();
  if (HostStatDir(fd, STATX_BASIC_STATS | STATX_BTIME, &out.sx) != 0) {
    HostClose(fd);
    return false;
  }
  out.map = ReadDirectoryFd(fd, dir, realRoot);
  const auto& entries = out.map->entries;
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (WalkWanted(entries[i], needs)) out.wanted.push_back(i);
  out.infos.resize(out.wanted.size());
  out.found.resize(out.wanted.size());
  bool looked = false;  // some entry was looked at through the directory
  for (size_t k = 0; k < out.wanted.size(); ++k) {
    int error = 0;
    out.found[k] = FetchWalkInfo(fd, dir, entries[out.wanted[k]], needs == WalkNeeds::Names, out.infos[k], error);
    if (error == EACCES || error == EPERM) {
      HostClose(fd);
      return false;  // names that cannot be looked at: the search says access denied
    }
    looked = looked || out.found[k];
  }
  // A count reads no entry's size, so only the host's word tells whether
  // the directory may be entered; a look at an entry through it already has.
  if ((needs == WalkNeeds::Names || !looked) && !Enterable(dir)) {
    HostClose(fd);
    return false;
  }
  const int64_t span = SettleNs(fd, makedev(out.sx.stx_dev_major, out.sx.stx_dev_minor));
  auto ns = [](const statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  out.settled = SettledSince(wallNs, span, ns(out.sx.stx_mtime), ns(out.sx.stx_ctime));
  HostClose(fd);
  return true;
}

// Queues a subtree; under the lock.
void Queue(Walk& w, std::string root, Key key) {
  if (w.jobs.count(root)) return;
  auto job = std::make_shared<Job>();
  job->root = std::move(root);
  job->key = std::move(key);
  w.jobs[job->root] = job;
  w.queue[job->key] = job;
}

// A worker's whole subtree, depth first in the walk's order. When another
// worker sits idle with nothing queued, the later half of what is left is
// queued for it; past the limit of entries held ahead, the rest is queued
// for later.
void RunJob(Walk& w, const std::shared_ptr<Job>& job, uint64_t session, WalkNeeds needs, const std::string& realRoot) {
  std::vector<std::pair<std::string, Key>> stack{{job->root, job->key}};
  std::vector<WalkDir> dirs;
  size_t entries = 0;
  bool stopped = false;
  while (!stack.empty()) {
    if (w.session != session) {  // unlocked peek: the walk ended
      stopped = true;
      break;
    }
    bool full = w.held.load(std::memory_order_relaxed) + entries > w.limit.load(std::memory_order_relaxed);
    if (full || (stack.size() > 1 && IdleWorkers() > 0)) {
      std::unique_lock lock(w.lock);
      if (w.session != session) {
        stopped = true;
        break;
      }
      if (full || w.queue.empty()) {
        size_t keep = full ? 0 : (stack.size() + 1) / 2;
        // The stack's bottom is walked last: that half goes.
        for (size_t i = 0; i < stack.size() - keep; ++i) Queue(w, std::move(stack[i].first), std::move(stack[i].second));
        stack.erase(stack.begin(), stack.begin() + ptrdiff_t(stack.size() - keep));
        if (!full) PostDrains(w, lock);
        if (stack.empty()) break;
      }
    }
    auto [dir, key] = std::move(stack.back());
    stack.pop_back();
    WalkDir read;
    if (!ReadOne(dir, needs, realRoot, read)) continue;
    // The subdirectories, the first on top. Links are left for the search
    // itself: where one leads is told by the directory that lists it.
    const auto& list = read.map->entries;
    for (uint32_t k = uint32_t(read.wanted.size()); k-- > 0;) {
      const MappedEntry& e = list[read.wanted[k]];
      if (e.kind != EntryKind::Dir || e.link || !read.found[k]) continue;
      Key childKey = key;
      childKey.push_back(read.wanted[k]);
      stack.emplace_back(Child(dir, e.host), std::move(childKey));
    }
    entries += list.size();
    dirs.push_back(std::move(read));
  }
  std::lock_guard lock(w.lock);
  if (stopped || w.session != session) {
    job->state = Job::kDropped;
  } else {
    job->dirs = std::move(dirs);
    job->entries = entries;
    job->state = Job::kReady;
    w.held += entries;
    ++w.counts.subtrees;
    w.counts.directories += job->dirs.size();
  }
  w.done.notify_all();
}

// Takes the latest queued subtree and reads it, and the next, until none
// is left (or too much waits read ahead already).
class Drain final : public PoolTask {
 public:
  void Run() override {
    Walk& w = TheWalk();
    for (;;) {
      std::shared_ptr<Job> job;
      uint64_t session;
      WalkNeeds needs;
      std::string realRoot;
      {
        std::lock_guard lock(w.lock);
        if (!w.active || w.queue.empty() || w.held.load() > w.limit.load()) {
          --w.draining;
          return;
        }
        auto last = std::prev(w.queue.end());
        job = last->second;
        w.queue.erase(last);
        job->state = Job::kRunning;
        session = w.session;
        needs = w.needs;
        realRoot = w.realRoot;
      }
      RunJob(w, job, session, needs, realRoot);
    }
  }
};

// Enough drain tasks for the queue and the workers; under the lock.
void PostDrains(Walk& w, std::unique_lock<std::mutex>&) {
  size_t want = std::min<size_t>(w.queue.size(), FactsWorkers());
  while (w.draining < want) {
    if (!PostTask(std::make_shared<Drain>())) return;
    ++w.draining;
  }
}

// The key of a directory of the walk: as its job or its parent's place in
// the walk says; the PC's thread's.
Key KeyOf(Walk& w, const std::string& hostDir) {
  while (!w.path.empty()) {
    const std::string& above = w.path.back().first;
    if (above == hostDir) return w.path.back().second;
    if (hostDir.size() > above.size() && hostDir.starts_with(above) &&
        (above == "/" || hostDir[above.size()] == '/'))
      break;
    w.path.pop_back();
  }
  return w.path.empty() ? Key{} : w.path.back().second;
}

}  // namespace

void BeginWalk(const std::string& rootDir, const DirMap& map, const std::string& realRoot, WalkNeeds needs) {
  Walk& w = TheWalk();
  EndWalk();
  if (w.limit == 0 || FactsWorkers() == 0) return;
  {
    std::lock_guard lock(w.lock);
    ++w.session;
    w.active = true;
    w.realRoot = realRoot;
    w.needs = needs;
  }
  w.path.assign(1, {rootDir, Key{}});
  OfferChildren(rootDir, map);
}

void OfferChildren(const std::string& hostDir, const DirMap& map) {
  Walk& w = TheWalk();
  if (!w.active) return;
  Key key = KeyOf(w, hostDir);
  if (w.path.empty() || w.path.back().first != hostDir) w.path.emplace_back(hostDir, key);
  std::unique_lock lock(w.lock);
  for (uint32_t i = 0; i < map.entries.size(); ++i) {
    const MappedEntry& e = map.entries[i];
    if (e.kind != EntryKind::Dir || e.link || !WalkWanted(e, w.needs)) continue;
    Key child = key;
    child.push_back(i);
    Queue(w, Child(hostDir, e.host), std::move(child));
  }
  PostDrains(w, lock);
}

bool TakeWalkDir(const std::string& hostDir, WalkNeeds needs, WalkDir& out) {
  Walk& w = TheWalk();
  if (!w.active || needs != w.needs) return false;
  auto got = w.ready.find(hostDir);
  if (got == w.ready.end()) {
    std::unique_lock lock(w.lock);
    auto it = w.jobs.find(hostDir);
    if (it == w.jobs.end()) return false;
    std::shared_ptr<Job> job = it->second;
    w.jobs.erase(it);
    if (job->state == Job::kQueued) {
      // Nearest to the walk: the search reads it, and offers what is below.
      w.queue.erase(job->key);
      job->state = Job::kDropped;
      lock.unlock();
      KeyOf(w, hostDir);
      w.path.emplace_back(hostDir, job->key);
      return false;
    }
    w.done.wait(lock, [&] { return job->state != Job::kRunning; });
    if (job->state != Job::kReady) return false;
    for (WalkDir& d : job->dirs) {
      std::string dir = d.hostDir;
      w.ready.emplace(std::move(dir), std::move(d));
    }
    job->dirs.clear();
    got = w.ready.find(hostDir);
    if (got == w.ready.end()) return false;
  }
  out = std::move(got->second);
  w.ready.erase(got);
  size_t entries = out.map->entries.size();
  size_t held = w.held.load();
  w.held -= std::min(held, entries);
  const size_t half = w.limit.load() / 2;
  if (held > half && held - std::min(held, entries) <= half) {
    std::unique_lock lock(w.lock);
    PostDrains(w, lock);
  }
  // Whatever the PC changed since it was read may have come too late for it.
  if (out.generation != HostChangeCount()) return false;
  AdoptDirectory(out.hostDir, out.sx, out.map, out.settled);
  return true;
}

void EndWalk() {
  Walk& w = TheWalk();
  {
    std::lock_guard lock(w.lock);
    if (!w.active) return;
    ++w.session;
    w.active = false;
    for (auto& [root, job] : w.jobs)
      if (job->state == Job::kQueued) job->state = Job::kDropped;
    w.queue.clear();
    w.jobs.clear();
    w.held = 0;
  }
  w.ready.clear();
  w.path.clear();
}

bool Walking() { return TheWalk().active; }

void ClearReadAhead() { EndWalk(); }

void SetReadAheadLimit(size_t entries) {
  EndWalk();
  TheWalk().limit = entries;
}

ReadAheadCounts ReadAheadCounted() {
  Walk& w = TheWalk();
  std::lock_guard lock(w.lock);
  return w.counts;
}

}  // namespace pc::dos
