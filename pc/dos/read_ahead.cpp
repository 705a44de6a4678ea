#include "pc/internal/dos/read_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "pc/internal/dos/dir_calls.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/machine/host_calls.h"

namespace pc::dos {

bool WalkWanted(const MappedEntry& e, WalkNeeds needs) {
  if (e.removed || e.kind == EntryKind::Special || e.host[0] == '.') return false;
  return needs == WalkNeeds::Totals || e.kind == EntryKind::Dir;
}

namespace {

// Where a directory stands in the walk's order: the indices of the entries
// that lead to it from the root. A later key is walked later.
using Key = std::vector<uint32_t>;

std::string Child(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

struct Job {
  enum State : uint8_t { kQueued, kRunning, kReady, kDropped };
  std::string root;
  Key key;
  State state = kQueued;              // under the walk's lock
  std::atomic<bool> unwanted{false};  // left out of the walk while being read
  std::vector<WalkDir> dirs;          // the subtree as read, for the PC
  size_t entries = 0;
};

// One walk at a time: the PC's thread walks one drive's tree.
struct Walk {
  std::mutex lock;
  std::condition_variable done;      // a job became ready
  std::atomic<uint64_t> session{0};  // bumped when a walk begins or ends
  std::atomic<bool> active{false};
  std::string realRoot;
  WalkNeeds needs = WalkNeeds::Totals;
  std::map<Key, std::shared_ptr<Job>> queue;                   // not begun, in walk order
  std::unordered_map<std::string, std::shared_ptr<Job>> jobs;  // by root: queued, running or ready
  std::atomic<size_t> limit{kDefaultReadAhead};
  std::atomic<size_t> held{0};  // entries read ahead and not yet taken
  size_t draining = 0;          // drain tasks posted and not yet ended
  ReadAheadCounts counts;
  // The PC's thread's own: directories taken from finished jobs, and the
  // keys of the directories its walk passes through, deepest last.
  std::unordered_map<std::string, WalkDir> ready;
  std::vector<std::pair<std::string, Key>> path;
  // The subdirectories' names of the directories taken read ahead on the
  // way to where the walk stands, the deepest last: what the paths of the
  // next searches pass through, which the mapping cache does not hold.
  struct Names {
    std::string hostDir;
    std::shared_ptr<const DirMap> map;
    uint64_t generation;
  };
  std::vector<Names> names;
};

Walk& TheWalk() {
  static Walk walk;
  return walk;
}

void PostDrains(Walk& w, std::unique_lock<std::mutex>& held);

// An open directory that its subdirectories still waiting on a worker's
// stack are opened from, and closed when the last of them is.
struct OpenDir {
  int fd;
  explicit OpenDir(int f) : fd(f) {}
  ~OpenDir() { HostClose(fd); }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
};

// One directory still to be read by a worker: opened from its parent
// where the parent is still open (one look-up instead of the whole path's).
struct Pending {
  std::string dir;
  Key key;
  std::shared_ptr<OpenDir> parent;
  std::string name;
};

// Reads one directory of a job: false when it cannot be read at all (its
// subtree is then left to the search, which says why). `map` is the whole
// mapping, for the subdirectories to go on with; `opened` the directory,
// for them to be opened from.
bool ReadOne(const Pending& at, WalkNeeds needs, const std::string& realRoot, WalkDir& out,
             std::shared_ptr<DirMap>& map, std::shared_ptr<OpenDir>& opened) {
  const std::string& dir = at.dir;
  int fd = at.parent ? HostOpenDirAt(at.parent->fd, at.name.c_str(), dir.c_str()) : HostOpenDir(dir.c_str(), true);
  if (fd < 0) return false;
  opened = std::make_shared<OpenDir>(fd);
  if (!at.parent) {
    // A subtree's top was queued before the walk knew its attributes: a
    // hidden or system folder is none of the walk's.
    uint8_t buf[256];
    long n = HostDosAttribFd(fd, dir.c_str(), buf, sizeof buf);
    std::optional<uint32_t> attr = n > 0 ? ParseDosAttrib(buf, size_t(n)) : std::nullopt;
    if (attr && (*attr & (0x02 | 0x04))) return false;
  }
  out.hostDir = dir;
  out.generation = HostChangeCount();
  std::vector<KnownStat> known;
  map = ReadDirectoryFd(fd, dir, realRoot, &known);
  if (!map) return false;  // the search reads it again, and says why
  const auto& entries = map->entries;
  out.mapped = entries.size();
  bool looked = false;  // some entry was looked at through the directory
  for (size_t i = 0; i < entries.size(); ++i) {
    const MappedEntry& e = entries[i];
    if (!WalkWanted(e, needs)) continue;
    EntryInfo info;
    int error = 0;
    bool found = FetchWalkInfo(fd, dir, e, needs == WalkNeeds::Names, info, error, &known[i]);
    if (error == EACCES || error == EPERM)
      return false;  // names that cannot be looked at: the search says access denied
    looked = looked || found;
    WalkEntry w{};
    std::memcpy(w.dos, e.dos.data(), std::min<size_t>(e.dos.size(), 12));
    w.attr = info.attr;
    w.found = found;
    w.size = info.size;
    w.subdir = kNoSubdir;
    if (e.kind == EntryKind::Dir) {
      w.subdir = uint32_t(out.subdirs.size());
      out.subdirs.push_back(WalkSubdir{e.host, e.link, info});
    }
    out.entries.push_back(w);
  }
  // A count reads no entry's size, so only the host's word tells whether
  // the directory may be entered; a look at an entry through it already has.
  return (needs == WalkNeeds::Totals && looked) || HostCanEnterFd(fd, dir.c_str()) == 0 ||
         (errno != EACCES && errno != EPERM);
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
void RunJob(Walk& w, const std::shared_ptr<Job>& job, uint64_t session, WalkNeeds needs, const std::string& realRoot,
            size_t cap) {
  std::vector<Pending> stack{{job->root, job->key, nullptr, {}}};
  std::vector<WalkDir> dirs;
  size_t entries = 0;
  bool stopped = false;
  while (!stack.empty()) {
    if (w.session != session || job->unwanted.load(std::memory_order_relaxed)) {  // unlocked peek
      stopped = true;
      break;
    }
    bool full = w.held.load(std::memory_order_relaxed) + entries > cap;
    if (full || (stack.size() > 1 && IdleWorkers() > 0)) {
      std::unique_lock lock(w.lock);
      if (w.session != session) {
        stopped = true;
        break;
      }
      if (full || w.queue.empty()) {
        size_t keep = full ? 0 : (stack.size() + 1) / 2;
        // The stack's bottom is walked last: that half goes.
        for (size_t i = 0; i < stack.size() - keep; ++i) Queue(w, std::move(stack[i].dir), std::move(stack[i].key));
        stack.erase(stack.begin(), stack.begin() + ptrdiff_t(stack.size() - keep));
        if (!full) PostDrains(w, lock);
        if (stack.empty()) break;
      }
    }
    Pending at = std::move(stack.back());
    stack.pop_back();
    WalkDir read;
    std::shared_ptr<DirMap> map;
    std::shared_ptr<OpenDir> opened;
    if (!ReadOne(at, needs, realRoot, read, map, opened)) continue;
    const std::string& dir = at.dir;
    const Key& key = at.key;
    // The subdirectories, the first on top. Links are left for the search
    // itself: where one leads is told by the directory that lists it.
    // Hidden and system ones are not the walk's (its searches leave them out).
    constexpr uint8_t kLeftOut = 0x02 | 0x04;
    for (size_t k = read.entries.size(); k-- > 0;) {
      const WalkEntry& e = read.entries[k];
      if (e.subdir == kNoSubdir || !e.found || (e.attr & kLeftOut)) continue;
      const WalkSubdir& sub = read.subdirs[e.subdir];
      if (sub.link) continue;
      Key childKey = key;
      childKey.push_back(uint32_t(k));
      stack.push_back(Pending{Child(dir, sub.host), std::move(childKey), opened, sub.host});
    }
    entries += read.entries.size();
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
      size_t cap;
      {
        std::lock_guard lock(w.lock);
        const size_t held = w.held.load(), limit = w.limit.load();
        if (!w.active || w.queue.empty() || held > 2 * limit) {
          // A drain of a walk since ended may find the count begun afresh.
          if (w.draining > 0) --w.draining;
          return;
        }
        // Far ahead of the walk while there is room; once half of it is
        // taken, just ahead of where the walk stands, which it soon takes.
        const bool near = held > limit / 2;
        auto at = !near ? std::prev(w.queue.end()) : w.queue.size() > 1 ? std::next(w.queue.begin()) : w.queue.begin();
        cap = near ? 2 * limit : limit;
        job = at->second;
        w.queue.erase(at);
        job->state = Job::kRunning;
        session = w.session;
        needs = w.needs;
        realRoot = w.realRoot;
      }
      RunJob(w, job, session, needs, realRoot, cap);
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

// `above` holds `dir` (or is it).
bool Holds(const std::string& above, const std::string& dir) {
  return dir == above ||
         (dir.size() > above.size() && dir.starts_with(above) && (above == "/" || dir[above.size()] == '/'));
}

void KeepNames(Walk& w, const std::string& hostDir, std::shared_ptr<const DirMap> map, uint64_t generation) {
  while (!w.names.empty() && !Holds(w.names.back().hostDir, hostDir)) w.names.pop_back();
  w.names.push_back(Walk::Names{hostDir, std::move(map), generation});
}

// The key of a directory of the walk: as its job or its parent's place in
// the walk says; the PC's thread's.
Key KeyOf(Walk& w, const std::string& hostDir) {
  while (!w.path.empty()) {
    const std::string& above = w.path.back().first;
    if (above == hostDir) return w.path.back().second;
    if (hostDir.size() > above.size() && hostDir.starts_with(above) && (above == "/" || hostDir[above.size()] == '/'))
      break;
    w.path.pop_back();
  }
  return w.path.empty() ? Key{} : w.path.back().second;
}

}  // namespace

void BeginWalk(const std::string& rootDir, const DirMap& map, const std::string& realRoot, WalkNeeds needs) {
  Walk& w = TheWalk();
  EndWalk();
  {
    std::lock_guard lock(w.lock);
    ++w.session;
    w.active = true;
    // Drains the pool dropped unrun when it stopped are gone for good.
    w.draining = 0;
    w.realRoot = realRoot;
    w.needs = needs;
  }
  w.path.assign(1, {rootDir, Key{}});
  OfferChildren(rootDir, map);
}

void OfferChildren(const std::string& hostDir, const DirMap& map) {
  Walk& w = TheWalk();
  // Without workers or room there is nothing to read ahead; the walk still
  // keeps its names instead of caching whole directories.
  // Nor while a test has the PC look at every directory afresh.
  if (!w.active || w.limit.load() == 0 || FactsWorkers() == 0 || hostcall::LooksAfresh()) return;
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
  size_t entries = out.entries.size();
  size_t held = w.held.load();
  w.held -= std::min(held, entries);
  const size_t half = w.limit.load() / 2;
  if (held > half && held - std::min(held, entries) <= half) {
    std::unique_lock lock(w.lock);
    PostDrains(w, lock);
  }
  // Whatever the PC changed since it was read may have come too late for it.
  // Whatever the PC changed since it was read may have come too late for it.
  if (out.generation != HostChangeCount()) return false;
  // Its subdirectories' names, for the paths of the searches below it.
  auto names = std::make_shared<DirMap>();
  names->entries.reserve(out.subdirs.size());
  for (const WalkEntry& e : out.entries)
    if (e.subdir != kNoSubdir && e.found)
      names->entries.push_back(
          MappedEntry{out.subdirs[e.subdir].host, e.dos, EntryKind::Dir, out.subdirs[e.subdir].link});
  KeepNames(w, out.hostDir, std::move(names), out.generation);
  return true;
}

void KeepWalkNames(const std::string& hostDir, const DirMap& map) {
  Walk& w = TheWalk();
  if (!w.active) return;
  auto names = std::make_shared<DirMap>();
  for (const MappedEntry& e : map.entries)
    if (e.kind == EntryKind::Dir && !e.removed) names->entries.push_back(e);
  KeepNames(w, hostDir, std::move(names), HostChangeCount());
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
  w.names.clear();
}

const MappedEntry* WalkLookup(const std::string& hostDir, std::string_view dosName,
                              std::shared_ptr<const DirMap>& map) {
  Walk& w = TheWalk();
  if (!w.active) return nullptr;
  for (auto it = w.names.rbegin(); it != w.names.rend(); ++it) {
    if (it->hostDir != hostDir) continue;
    if (it->generation != HostChangeCount()) return nullptr;
    const MappedEntry* e = it->map->Find(dosName);
    if (e) map = it->map;
    return e;
  }
  return nullptr;
}

bool Walking() { return TheWalk().active; }

void LeaveOutOfWalk(const std::string& hostDir) {
  Walk& w = TheWalk();
  if (!w.active) return;
  std::lock_guard lock(w.lock);
  auto it = w.jobs.find(hostDir);
  if (it == w.jobs.end()) return;
  std::shared_ptr<Job> job = it->second;
  if (job->state == Job::kRunning) {
    job->unwanted = true;  // the worker stops at its next directory
    w.jobs.erase(it);
    return;
  }
  if (job->state == Job::kQueued) w.queue.erase(job->key);
  if (job->state == Job::kReady) w.held -= std::min(w.held.load(), job->entries);
  job->state = Job::kDropped;
  job->dirs.clear();
  w.jobs.erase(it);
}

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
