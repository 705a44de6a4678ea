#include "pc/internal/dos/fetch_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "pc/machine/host_calls.h"

namespace pc::dos {

namespace {

// Bumped by the PC's thread alone; batches compare it on that thread too.
std::atomic<uint64_t> hostChanges{0};

// The cores this process may run on, not those of the whole host. With
// two, one worker and the PC's thread take turns on the cores more than
// they work side by side: a walk ran slower than with none.
unsigned DefaultWorkers() {
  cpu_set_t set;
  unsigned cores =
      sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, 3u);
}

// Batches go from the PC's thread to the workers through a queue; a
// worker with nothing to do sleeps on the condition until work is posted.
class Pool {
 public:
  ~Pool() { Stop(); }

  unsigned Workers() const { return workers_.load(); }
  unsigned Idle() const { return running_.load() ? sleepers_.load() : 0; }

  void SetWorkers(unsigned count) {
    Stop();
    workers_.store(count);
  }

  // False when no worker runs or can be started.
  bool Post(const std::shared_ptr<FactsBatch>& batch) {
    if (!running_.load() && !Start()) return false;
    {
      std::lock_guard lock(queueLock_);
      queue_.push_back(batch);
    }
    Wake(true);
    return true;
  }

  bool PostTask(std::shared_ptr<PoolTask> task) {
    if (!running_.load() && !Start()) return false;
    {
      std::lock_guard lock(queueLock_);
      tasks_.push_back(std::move(task));
    }
    Wake(false);
    return true;
  }

  void Stop() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mu_);
      stopping_.store(true);
      threads.swap(threads_);
      cv_.notify_all();
    }
    for (auto& t : threads) t.join();
    // What was left in the queue is fetched by the searches themselves.
    std::lock_guard lock(queueLock_);
    queue_.clear();
    std::vector<std::shared_ptr<PoolTask>> tasks;
    tasks.swap(tasks_);
    running_.store(false);
  }

 private:
  bool Start() {
    std::lock_guard lock(mu_);
    unsigned count = workers_.load();
    if (count == 0) return false;
    stopping_.store(false);
    // The workers take no signals: the console's resize and interrupt
    // signals must reach the PC's own thread, whose waits they end.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
        pthread_setname_np(threads_.back().native_handle(), kFactsWorkerName);
      } catch (const std::system_error&) {
        break;  // fewer workers then; the searches do the rest
      }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (threads_.empty()) {
      workers_.store(0);
      return false;
    }
    running_.store(true);
    return true;
  }

  // A batch is shared out among all the workers; a task is one worker's.
  void Wake(bool all) {
    posted_.fetch_add(1);
    if (sleepers_.load() > 0) {
      std::lock_guard lock(mu_);
      if (all) {
        cv_.notify_all();
      } else {
        cv_.notify_one();
      }
    }
  }

  std::shared_ptr<PoolTask> PopTask() {
    std::lock_guard lock(queueLock_);
    if (tasks_.empty()) return nullptr;
    std::shared_ptr<PoolTask> task = std::move(tasks_.back());
    tasks_.pop_back();
    return task;
  }

  std::shared_ptr<FactsBatch> Front() {
    std::lock_guard lock(queueLock_);
    return queue_.empty() ? nullptr : queue_.front();
  }

  void Work() {
    while (!stopping_.load()) {
      uint64_t seen = posted_.load();
      if (std::shared_ptr<FactsBatch> batch = Front()) {
        while (!stopping_.load(std::memory_order_relaxed) && batch->WorkOne()) {
        }
        std::lock_guard lock(queueLock_);
        if (!queue_.empty() && queue_.front() == batch) queue_.pop_front();
        continue;
      }
      if (std::shared_ptr<PoolTask> task = PopTask()) {
        task->Run();
        continue;
      }
      std::unique_lock lock(mu_);
      sleepers_.fetch_add(1);
      cv_.wait(lock, [&] { return stopping_.load() || posted_.load() != seen; });
      sleepers_.fetch_sub(1);
    }
  }

  std::mutex mu_;  // threads_, and sleeping
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
  std::mutex queueLock_;  // the queue and the tasks
  std::deque<std::shared_ptr<FactsBatch>> queue_;
  std::vector<std::shared_ptr<PoolTask>> tasks_;  // a stack: the newest first
  std::atomic<unsigned> workers_{DefaultWorkers()};
  std::atomic<unsigned> sleepers_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> posted_{0};
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

FactsBatch::FactsBatch(int dirFd, std::string hostDir, std::shared_ptr<const DirMap> map, std::vector<uint32_t> indices,
                       bool attrOnly)
    : dirFd_(dirFd),
      hostDir_(std::move(hostDir)),
      map_(std::move(map)),
      indices_(std::move(indices)),
      generation_(hostChanges.load(std::memory_order_relaxed)),
      attrOnly_(attrOnly),
      facts_(new HostFacts[indices_.size()]),
      done_(new std::atomic<uint32_t>[indices_.size()]),
      unclaimed_(uint64_t(indices_.size()) << 32) {
  for (size_t k = 0; k < indices_.size(); ++k) done_[k].store(0, std::memory_order_relaxed);
}

FactsBatch::~FactsBatch() { Abandon(); }

void FactsBatch::Fetch(size_t k) {
  static const MappedEntry kParentEntry{"..", "..", EntryKind::Dir, false};
  const MappedEntry& entry = indices_[k] == kParent ? kParentEntry : map_->entries[indices_[k]];
  FetchFacts(dirFd_, hostDir_, entry, facts_[k], attrOnly_);
  done_[k].store(1, std::memory_order_release);
  done_[k].notify_one();
}

bool FactsBatch::ClaimHead(size_t& k) {
  uint64_t was = unclaimed_.load();
  for (;;) {
    uint32_t head = uint32_t(was), tail = uint32_t(was >> 32);
    if (head >= tail) return false;
    if (unclaimed_.compare_exchange_weak(was, uint64_t(tail) << 32 | (head + 1))) {
      k = head;
      return true;
    }
  }
}

bool FactsBatch::ClaimTail(size_t& k) {
  uint64_t was = unclaimed_.load();
  for (;;) {
    uint32_t head = uint32_t(was), tail = uint32_t(was >> 32);
    if (head >= tail) return false;
    if (unclaimed_.compare_exchange_weak(was, uint64_t(tail - 1) << 32 | head)) {
      k = tail - 1;
      return true;
    }
  }
}

bool FactsBatch::WorkOne() {
  busy_.fetch_add(1);
  size_t k = 0;
  bool claimed = ClaimTail(k);
  if (claimed) Fetch(k);
  if (busy_.fetch_sub(1) == 1) busy_.notify_all();
  return claimed;
}

bool FactsBatch::Take(size_t k, HostFacts& out) {
  if (k >= size() || abandoned_ || generation_ != hostChanges.load(std::memory_order_relaxed)) return false;
  while (!done_[k].load(std::memory_order_acquire)) {
    size_t mine = 0;
    if (ClaimHead(mine)) {
      Fetch(mine);  // the search's own entries come from the head, in order
    } else {
      done_[k].wait(0, std::memory_order_acquire);  // a worker is on it
    }
  }
  out = facts_[k];
  return true;
}

void FactsBatch::Abandon() {
  abandoned_ = true;
  uint64_t was = unclaimed_.load();
  while (!unclaimed_.compare_exchange_weak(was, (was & ~uint64_t(0xFFFFFFFF)) | (was >> 32))) {
  }
  for (int busy; (busy = busy_.load()) != 0;) busy_.wait(busy);
}

std::shared_ptr<FactsBatch> StartFacts(int dirFd, const std::string& hostDir, std::shared_ptr<const DirMap> map,
                                       std::vector<uint32_t> indices, bool attrOnly) {
  // A test that has the PC look afresh counts every call on its own thread.
  if (indices.size() < kMinFactsBatch || dirFd < 0 || hostcall::LooksAfresh()) return nullptr;
  auto batch = std::make_shared<FactsBatch>(dirFd, hostDir, std::move(map), std::move(indices), attrOnly);
  if (!ThePool().Post(batch)) return nullptr;
  return batch;
}

bool PostTask(std::shared_ptr<PoolTask> task) { return ThePool().PostTask(std::move(task)); }

void NoteHostChange() { hostChanges.fetch_add(1, std::memory_order_relaxed); }

uint64_t HostChangeCount() { return hostChanges.load(std::memory_order_relaxed); }

void StopFactsPool() { ThePool().Stop(); }

unsigned FactsWorkers() { return ThePool().Workers(); }

unsigned IdleWorkers() { return ThePool().Idle(); }

void SetFactsWorkers(unsigned count) { ThePool().SetWorkers(count); }

}  // namespace pc::dos
