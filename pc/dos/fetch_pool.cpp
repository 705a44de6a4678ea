#include "pc/dos/fetch_pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace pc::dos {

namespace {

// Bumped by the PC's thread alone; batches compare it on that thread too.
std::atomic<uint64_t> hostChanges{0};

// A worker that ran out of work looks for the next batch this long before
// it sleeps: a walk starts a search every few dozen microseconds, and a
// sleeping worker costs the PC's thread a wake-up call per directory.
constexpr auto kLinger = std::chrono::microseconds(300);

// The cores this process may run on, not those of the whole host.
unsigned DefaultWorkers() {
  cpu_set_t set;
  unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                                : std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, 3u);
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class Pool {
 public:
  ~Pool() { Stop(); }

  unsigned Workers() {
    std::lock_guard lock(mu_);
    return workers_;
  }

  void SetWorkers(unsigned count) {
    Stop();
    std::lock_guard lock(mu_);
    workers_ = count;
  }

  // False when no worker runs or can be started.
  bool Post(const std::shared_ptr<FactsBatch>& batch) {
    std::lock_guard lock(mu_);
    if (workers_ == 0) return false;
    if (threads_.empty()) {
      stopping_.store(false);
      for (unsigned i = 0; i < workers_; ++i) {
        try {
          threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
          break;  // fewer workers then; the searches do the rest
        }
      }
      if (threads_.empty()) {
        workers_ = 0;
        return false;
      }
    }
    queue_.push_back(batch);
    posted_.fetch_add(1, std::memory_order_release);
    if (sleeping_ > 0) cv_.notify_all();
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
    std::lock_guard lock(mu_);
    queue_.clear();
  }

 private:
  void Work() {
    std::unique_lock lock(mu_);
    while (!stopping_.load()) {
      if (queue_.empty()) {
        uint64_t seen = posted_.load(std::memory_order_acquire);
        lock.unlock();
        Linger(seen);
        lock.lock();
        if (queue_.empty() && !stopping_.load()) {
          ++sleeping_;
          cv_.wait(lock, [&] { return stopping_.load() || !queue_.empty(); });
          --sleeping_;
        }
        continue;
      }
      std::shared_ptr<FactsBatch> batch = queue_.front();
      lock.unlock();
      while (!stopping_.load(std::memory_order_relaxed) && batch->WorkOne()) {
      }
      lock.lock();
      if (!queue_.empty() && queue_.front() == batch) queue_.pop_front();
    }
  }

  void Linger(uint64_t seen) {
    auto until = std::chrono::steady_clock::now() + kLinger;
    for (unsigned spin = 1;; ++spin) {
      if (posted_.load(std::memory_order_acquire) != seen || stopping_.load(std::memory_order_relaxed)) return;
      Relax();
      if (spin % 64 == 0 && std::chrono::steady_clock::now() >= until) return;
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<FactsBatch>> queue_;
  std::vector<std::thread> threads_;
  unsigned workers_ = DefaultWorkers();
  unsigned sleeping_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> posted_{0};
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

FactsBatch::FactsBatch(int dirFd, std::string hostDir, std::shared_ptr<const DirMap> map,
                       std::vector<uint32_t> indices)
    : dirFd_(dirFd),
      hostDir_(std::move(hostDir)),
      map_(std::move(map)),
      indices_(std::move(indices)),
      generation_(hostChanges.load(std::memory_order_relaxed)),
      facts_(new HostFacts[indices_.size()]),
      done_(new std::atomic<uint32_t>[indices_.size()]) {
  for (size_t k = 0; k < indices_.size(); ++k) done_[k].store(0, std::memory_order_relaxed);
}

FactsBatch::~FactsBatch() { Abandon(); }

void FactsBatch::Fetch(size_t k) {
  FetchFacts(dirFd_, hostDir_, map_->entries[indices_[k]], facts_[k]);
  done_[k].store(1, std::memory_order_release);
  done_[k].notify_one();
}

bool FactsBatch::WorkOne() {
  busy_.fetch_add(1);
  size_t k = next_.fetch_add(1);
  if (k < size()) Fetch(k);
  if (busy_.fetch_sub(1) == 1) busy_.notify_all();
  return k + 1 < size();
}

bool FactsBatch::Take(size_t k, HostFacts& out) {
  if (k >= size() || abandoned_ || generation_ != hostChanges.load(std::memory_order_relaxed)) return false;
  for (unsigned spins = 0; !done_[k].load(std::memory_order_acquire);) {
    if (next_.load() <= k) {
      // Nobody has begun it: better fetch one here than wait.
      size_t mine = next_.fetch_add(1);
      if (mine < size()) Fetch(mine);
    } else if (++spins < 2000) {
      Relax();  // a worker is on it and a look-up takes a few microseconds
    } else {
      done_[k].wait(0, std::memory_order_acquire);
    }
  }
  out = facts_[k];
  return true;
}

void FactsBatch::Abandon() {
  abandoned_ = true;
  next_.store(size());
  for (int busy; (busy = busy_.load()) != 0;) busy_.wait(busy);
}

std::shared_ptr<FactsBatch> StartFacts(int dirFd, const std::string& hostDir, std::shared_ptr<const DirMap> map,
                                       std::vector<uint32_t> indices) {
  if (indices.size() < kMinFactsBatch || dirFd < 0) return nullptr;
  auto batch = std::make_shared<FactsBatch>(dirFd, hostDir, std::move(map), std::move(indices));
  if (!ThePool().Post(batch)) return nullptr;
  return batch;
}

void NoteHostChange() { hostChanges.fetch_add(1, std::memory_order_relaxed); }

void StopFactsPool() { ThePool().Stop(); }

unsigned FactsWorkers() { return ThePool().Workers(); }

void SetFactsWorkers(unsigned count) { ThePool().SetWorkers(count); }

}  // namespace pc::dos
