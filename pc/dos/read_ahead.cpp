#include "pc/internal/dos/read_ahead.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <list>
#include <unordered_map>
#include <vector>

#include "pc/dos/host_calls.h"

namespace pc::dos {

namespace {

std::atomic<int64_t> settleNs{2'000'000'000};

class Job final : public PoolTask {
 public:
  enum State : uint32_t { kQueued, kRunning, kReady, kDropped };

  Job(std::string hostDir, std::string realRoot, ReadAheadFilter wanted, bool attrOnly)
      : hostDir_(std::move(hostDir)),
        realRoot_(std::move(realRoot)),
        wanted_(wanted),
        attrOnly_(attrOnly),
        generation_(HostChangeCount()) {}
  ~Job() override {
    if (batch_) batch_->Abandon();
    if (fd_ >= 0) close(fd_);
  }

  const std::string& hostDir() const { return hostDir_; }
  const std::string& realRoot() const { return realRoot_; }
  bool attrOnly() const { return attrOnly_; }

  void Run() override {
    uint32_t queued = kQueued;
    if (!state_.compare_exchange_strong(queued, kRunning)) return;
    Read();
    state_.store(kReady, std::memory_order_release);
    state_.notify_all();
  }

  // The PC's thread, once the job is out of the table: a job not begun is
  // given up (the search reading the directory itself is no slower), one
  // begun is waited for.
  bool Finish() {
    uint32_t queued = kQueued;
    if (state_.compare_exchange_strong(queued, kDropped)) return false;
    for (uint32_t s; (s = state_.load(std::memory_order_acquire)) == kRunning;) state_.wait(s);
    return batch_ != nullptr;
  }

  void Drop() {
    uint32_t queued = kQueued;
    state_.compare_exchange_strong(queued, kDropped);
  }

  // After a true Finish.
  bool Hand(ReadAheadResult& out) {
    // Whatever the PC changed since the job was queued may have come too
    // late for the reading, or too soon in the same tick of the clock.
    if (generation_ != HostChangeCount()) return false;
    struct statx now;
    if (statx(AT_FDCWD, hostDir_.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &now) != 0) return false;
    auto same = [](const statx_timestamp& a, const statx_timestamp& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    // The path's directory, unchanged since it was read: settled then, so
    // any change since would have moved its times.
    if (now.stx_dev_major != sx_.stx_dev_major || now.stx_dev_minor != sx_.stx_dev_minor || now.stx_ino != sx_.stx_ino ||
        now.stx_size != sx_.stx_size || !same(now.stx_mtime, sx_.stx_mtime) || !same(now.stx_ctime, sx_.stx_ctime))
      return false;
    AdoptDirectory(hostDir_, now, map_, settled_);
    out.fd = fd_;
    fd_ = -1;
    out.sx = now;
    out.map = std::move(map_);
    out.batch = std::move(batch_);
    return true;
  }

 private:
  void Read() {
    fd_ = open(hostDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return;
    if (!Enterable(hostDir_)) return;  // the search itself says why
    const int64_t wallNs = WallNs();
    if (statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx_) != 0) return;
    std::shared_ptr<DirMap> map = ReadDirectoryFd(fd_, hostDir_, realRoot_);
    // A directory changed within the last moments could change again in
    // the same tick of the host's clock unseen: the search reads it afresh.
    const int64_t fsSpan = SettleNs(fd_, makedev(sx_.stx_dev_major, sx_.stx_dev_minor));
    const int64_t settle = std::min(settleNs.load(), fsSpan);
    auto ns = [](const statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    auto stood = [&](int64_t span) { return wallNs - ns(sx_.stx_mtime) > span && wallNs - ns(sx_.stx_ctime) > span; };
    if (!stood(settle)) return;
    settled_ = stood(fsSpan);  // as the cache judges its own readings
    std::vector<uint32_t> indices;
    indices.reserve(map->entries.size() + 1);
    indices.push_back(FactsBatch::kParent);
    for (uint32_t i = 0; i < map->entries.size(); ++i)
      if (wanted_(map->entries[i])) indices.push_back(i);
    auto batch = std::make_shared<FactsBatch>(fd_, hostDir_, map, std::move(indices), attrOnly_);
    while (batch->WorkOne()) {
    }
    map_ = std::move(map);
    batch_ = std::move(batch);
  }

  const std::string hostDir_;
  const std::string realRoot_;
  const ReadAheadFilter wanted_;
  const bool attrOnly_;
  const uint64_t generation_;  // the PC's changes when queued
  std::atomic<uint32_t> state_{kQueued};
  // Written by the worker before kReady, read by the PC's thread after.
  int fd_ = -1;
  struct statx sx_{};
  bool settled_ = false;
  std::shared_ptr<DirMap> map_;
  std::shared_ptr<FactsBatch> batch_;
};

// The PC's thread's alone: the jobs queued or read, oldest first.
struct Table {
  std::list<std::shared_ptr<Job>> order;
  std::unordered_map<std::string, std::list<std::shared_ptr<Job>>::iterator> byDir;
  size_t limit = kDefaultReadAhead;

  void Erase(std::list<std::shared_ptr<Job>>::iterator it) {
    byDir.erase((*it)->hostDir());
    order.erase(it);
  }
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

void ReadAheadChildren(const std::string& hostDir, const DirMap& map, const std::string& realRoot,
                       ReadAheadFilter wanted, bool attrOnly) {
  Table& table = TheTable();
  if (table.limit == 0 || FactsWorkers() == 0 || hostcall::LooksAfresh()) return;
  const std::string prefix = hostDir == "/" ? "/" : hostDir + "/";
  std::vector<std::shared_ptr<Job>> jobs;
  for (const MappedEntry& e : map.entries) {
    if (jobs.size() >= table.limit) break;
    if (e.removed || e.link || e.kind != EntryKind::Dir || !wanted(e)) continue;
    std::string child = prefix + e.host;
    if (table.byDir.count(child)) continue;
    jobs.push_back(std::make_shared<Job>(std::move(child), realRoot, wanted, attrOnly));
  }
  // The pool runs the newest first: the last posted is the first child.
  for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
    while (table.order.size() >= table.limit) {
      table.order.front()->Drop();
      table.Erase(table.order.begin());
    }
    if (!PostTask(*job)) return;
    table.order.push_back(*job);
    table.byDir[(*job)->hostDir()] = std::prev(table.order.end());
  }
}

bool TakeReadAhead(const std::string& hostDir, const std::string& realRoot, bool attrOnly, ReadAheadResult& out) {
  Table& table = TheTable();
  auto it = table.byDir.find(hostDir);
  if (it == table.byDir.end()) return false;
  std::shared_ptr<Job> job = *it->second;
  table.Erase(it->second);
  // Links were told apart by the drive that asked: another drive nested in
  // it bounds them elsewhere.
  if (job->realRoot() != realRoot || job->attrOnly() != attrOnly) {
    job->Drop();
    return false;
  }
  return job->Finish() && job->Hand(out);
}

void ClearReadAhead() {
  Table& table = TheTable();
  for (auto& job : table.order) job->Drop();
  table.order.clear();
  table.byDir.clear();
}

void SetReadAheadSettleNs(int64_t ns) { settleNs.store(ns); }

void SetReadAheadLimit(size_t limit) {
  ClearReadAhead();
  TheTable().limit = limit;
}

}  // namespace pc::dos
