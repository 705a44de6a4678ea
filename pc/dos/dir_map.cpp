#include "pc/internal/dos/dir_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "pc/dos/errors.h"
#include "pc/dos/folder_trust.h"
#include "pc/internal/dos/dir_calls.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/names.h"
#include "pc/internal/dos/pseudo_mounts.h"
#include "pc/internal/dos/read_ahead.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/host_calls.h"

namespace pc::dos {

namespace {

struct DirKey {
  dev_t dev;
  ino_t ino;
  int64_t mtimeNs, ctimeNs, size;
  bool operator==(const DirKey&) const = default;
};

struct CachedDir {
  DirKey key;
  std::shared_ptr<DirMap> map;
  int64_t checkedAt;  // monotonic ns of the last look at the directory's times
  // Read more than two seconds after its last change: unchanged times then
  // mean an unchanged directory. One read sooner may miss a change made in
  // the same clock tick of the host.
  bool settled;
  bool ours;               // brought up to date after the PC's own change
  uint64_t usedAt = 0;     // UseCount() when last handed out
  uint64_t trustedIn = 0;  // the FolderTrust epoch it was looked at in (0: none)
};

// Directories probed for one name each time, and how often.
std::unordered_map<std::string, uint8_t>& Probed() {
  static std::unordered_map<std::string, uint8_t> probed;
  return probed;
}

// Counts hand-outs of cached mappings: the least recently used go first.
uint64_t& UseCount() {
  static uint64_t count = 0;
  return count;
}

constexpr int64_t kTrustNs = 1'000'000'000;

// FolderTrust: how many live, and the epoch of the looks they trust.
int trustDepth = 0;
uint64_t trustEpoch = 0;

bool TrustedNow(const CachedDir& dir) { return trustDepth > 0 && dir.trustedIn == trustEpoch; }

void MarkTrusted(CachedDir& dir) {
  if (trustDepth > 0) dir.trustedIn = trustEpoch;
}

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr size_t kCacheLimit = 1024;
constexpr size_t kCacheEntryLimit = 200000;
std::unordered_map<std::string, CachedDir>& Cache() {
  static std::unordered_map<std::string, CachedDir> cache;
  return cache;
}

// A directory not mapped yet is probed for one name, until it has been
// asked often enough that one mapping costs less than the probes to come.
bool ProbeRatherThanMap(const std::string& hostDir) {
  if (Cache().count(hostDir)) return false;
  auto& probed = Probed();
  if (probed.size() > 4096) probed.clear();
  uint8_t& times = probed[hostDir];
  if (times >= 16) return false;
  ++times;
  return true;
}

int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Unique names, deterministically: of a set of entries with the same name,
// the host name first byte-wise keeps it, the others are mangled again.
void MakeUnique(DirMap& map) {
  std::vector<uint32_t> order(map.entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return map.entries[a].host < map.entries[b].host; });
  map.byDos.clear();
  std::vector<uint32_t> losers;
  for (uint32_t i : order)
    if (!map.byDos.emplace(map.entries[i].dos, i).second) losers.push_back(i);
  map.collided = !losers.empty();
  map.indexed = true;
  for (uint32_t i : losers) {
    MappedEntry& e = map.entries[i];
    bool program = e.dos.ends_with(".EXE") && e.host.find('.') == std::string::npos;
    for (unsigned counter = 0;; ++counter) {
      std::string name = MangleName(e.host, true, counter);
      if (program) name += ".EXE";
      if (map.byDos.emplace(name, i).second) {
        e.dos = name;
        break;
      }
    }
  }
}

}  // namespace

void DirMap::Index() const {
  if (indexed) return;
  byDos.reserve(entries.size());
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (!entries[i].removed) byDos.emplace(entries[i].dos, i);
  indexed = true;
}

const MappedEntry* DirMap::Find(std::string_view dosName) const {
  Index();
  auto it = byDos.find(std::string(dosName));
  return it == byDos.end() ? nullptr : &entries[it->second];
}

const MappedEntry* DirMap::FindHost(std::string_view hostName) const {
  // From the end: the name looked for is most often the one the PC made
  // last (a temporary file renamed into place), so a folder that fills up
  // one file at a time costs the same per file at any size.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    if (!e->removed && e->host == hostName) return &*e;
  return nullptr;
}

std::vector<const MappedEntry*> DirMap::FindFolded(std::string_view hostName) const {
  if (!folded) {
    byFolded.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
      if (!entries[i].removed) byFolded.emplace(UpperUtf8(entries[i].host), i);
    folded = true;
  }
  std::vector<const MappedEntry*> found;
  auto [from, to] = byFolded.equal_range(UpperUtf8(hostName));
  for (auto it = from; it != to; ++it)
    if (!entries[it->second].removed) found.push_back(&entries[it->second]);
  std::sort(found.begin(), found.end(), [](const MappedEntry* a, const MappedEntry* b) { return a->host < b->host; });
  return found;
}

namespace {

bool Inside(std::string_view real, const std::string& realRoot) {
  return realRoot == "/" || real == realRoot ||
         (real.starts_with(realRoot) && real.size() > realRoot.size() && real[realRoot.size()] == '/');
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Dir;
  return S_ISREG(mode) ? EntryKind::File : EntryKind::Special;
}

// What a link of an open directory leads to, and its mode bits. A drive
// that is the whole host needs no look at where it leads; otherwise the
// kernel names the end of the chain in one call instead of a look per
// component.
EntryKind KindOfLinkAt(int dirFd, const char* name, const std::string& hostPath, const std::string& realRoot,
                       mode_t& mode, struct stat* seen = nullptr) {
  struct stat st;
  mode = 0;
  auto found = [&] {
    mode = st.st_mode;
    if (seen) *seen = st;
    return KindOfMode(st.st_mode);
  };
  if (realRoot == "/") {
    if (fstatat(dirFd, name, &st, 0) != 0) return EntryKind::Special;
    return found();
  }
  // Most links name an entry of their own directory that is no link: that
  // lies on the drive as the directory does, and one look says what it is.
  char target[NAME_MAX + 2];
  ssize_t len = dirFd == AT_FDCWD ? -1 : readlinkat(dirFd, name, target, sizeof target - 1);
  if (len > 0 && len < ssize_t(sizeof target) - 1) {
    target[len] = 0;
    std::string_view t(target, size_t(len));
    if (t.find('/') == std::string_view::npos && t != "." && t != ".." &&
        fstatat(dirFd, target, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) {
      return found();
    }
  }
  int fd = openat(dirFd, name, O_PATH | O_CLOEXEC);
  if (fd < 0) return EntryKind::Special;
  char real[PATH_MAX];
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  ssize_t n = fstat(fd, &st) == 0 ? readlink(proc, real, sizeof real - 1) : -1;
  bool known = n > 0 && real[0] == '/';
  if (known) {
    real[n] = 0;
  } else {
    // No /proc to ask: the library walks the chain.
    known = realpath(hostPath.c_str(), real) != nullptr;
  }
  close(fd);
  if (!known || !Inside(real, realRoot)) return EntryKind::Special;
  return found();
}

// The real path of what `name` in an open directory leads to (of the
// directory itself for ""); "" when it cannot be told.
std::string RealAt(int dirFd, const char* name) {
  int fd = *name ? openat(dirFd, name, O_PATH | O_CLOEXEC) : -1;
  int use = *name ? fd : dirFd;
  if (use < 0) return {};
  char proc[40];
  char real[PATH_MAX];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", use);
  ssize_t n = readlink(proc, real, sizeof real - 1);
  if (fd >= 0) close(fd);
  if (n <= 0 || real[0] != '/') return {};
  return std::string(real, size_t(n));
}

// Real paths of the directories above the ones mapped, shared by the
// workers that read ahead.
std::string RealOfPath(const std::string& path) {
  static std::mutex mu;
  static std::unordered_map<std::string, std::string> known;
  {
    std::lock_guard lock(mu);
    auto it = known.find(path);
    if (it != known.end()) return it->second;
  }
  char buf[PATH_MAX];
  std::string real = realpath(path.c_str(), buf) ? std::string(buf) : std::string();
  std::lock_guard lock(mu);
  if (known.size() > 4096) known.clear();
  known[path] = real;
  return real;
}

// `above` is `path` or holds it.
bool HoldsOrIs(std::string_view above, std::string_view path) {
  return above == "/" || path == above ||
         (path.starts_with(above) && path.size() > above.size() && path[above.size()] == '/');
}

// A link to a directory that holds the one it is listed in, or one the PC
// passed through on its way there (through other links too), would let a
// walk go round for ever: to the PC such a link is no directory. `realDir`
// is the listed directory's real path, found on first need.
void BreakLoop(MappedEntry& e, int dirFd, const std::string& hostDir, const std::string& realRoot,
               std::string& realDir) {
  if (!e.link || e.kind != EntryKind::Dir) return;
  std::string target = RealAt(dirFd, e.host.c_str());
  if (target.empty()) return;
  if (realDir.empty()) realDir = RealAt(dirFd, "");
  std::string path = hostDir;
  std::string real = realDir;
  while (!real.empty()) {
    if (HoldsOrIs(target, real)) {
      e.kind = EntryKind::Special;
      return;
    }
    size_t slash = path.rfind('/');
    if (real == realRoot || slash == std::string::npos || slash == 0) return;  // the drive's root
    path.resize(slash);
    real = RealOfPath(path);
  }
}

// One entry of an open directory as its mapping has it, before the names
// are made unique. `type` is what the directory read said of it.
MappedEntry EntryOf(int fd, const std::string& hostDir, const std::string& realRoot, const char* name,
                    unsigned char type, KnownStat* known = nullptr) {
  MappedEntry e{std::string(name), {}, EntryKind::Special, false};
  if (type == DT_UNKNOWN) {
    struct stat est;
    if (fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISREG(est.st_mode) ? DT_REG : S_ISLNK(est.st_mode) ? DT_LNK : DT_FIFO;
  }
  bool dotless = e.host.find('.') == std::string::npos;
  bool program = false;
  if (type == DT_DIR) {
    e.kind = EntryKind::Dir;
  } else if (type == DT_REG) {
    e.kind = EntryKind::File;
    struct stat est;
    if (dotless && fstatat(fd, name, &est, 0) == 0) {
      program = est.st_mode & 0111;
      if (known) *known = KnownStat{true, uint32_t(est.st_mode), uint64_t(est.st_size)};
    }
  } else if (type == DT_LNK) {
    e.link = true;
    mode_t mode = 0;
    struct stat seen;
    e.kind = KindOfLinkAt(fd, name, hostDir == "/" ? "/" + e.host : hostDir + "/" + e.host, realRoot, mode, &seen);
    program = dotless && e.kind == EntryKind::File && (mode & 0111);
    if (known && e.kind == EntryKind::File) *known = KnownStat{true, uint32_t(seen.st_mode), uint64_t(seen.st_size)};
  }
  e.dos = DosNameFor(e.host, program);
  return e;
}

// Of the names a mangling can make: eight characters before any dot, the
// seventh a tilde. Only such a name can be taken by a name made unique.
bool MangledShape(std::string_view dosName) {
  std::string_view base = dosName.substr(0, dosName.find('.'));
  return base.size() == 8 && base[6] == '~';
}

// The test machine can slow every directory read down on purpose, to see
// what a slow disk looks like.
void ReadDelay() {
  static const long ms = [] {
    const char* v = std::getenv("DOSREADDELAY");
    long n = v ? std::strtol(v, nullptr, 10) : 0;
    return n > 0 && n <= 10000 ? n : 0;
  }();
  if (ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }
}

}  // namespace

int64_t SettleNs(int fd, dev_t dev) {
  static std::mutex mu;
  static std::unordered_map<dev_t, int64_t> known;
  {
    std::lock_guard lock(mu);
    auto it = known.find(dev);
    if (it != known.end()) return it->second;
  }
  // File systems that stamp in nanoseconds from this machine's own clock:
  // a change is stamped no earlier than the coarse clock's reading when it
  // is made, so a reading begun when that clock stood past the times it
  // saw (by a few ticks, to spare) cannot have missed one. Every other (FAT's two seconds, a server's clock, a
  // user-space file system): two seconds.
  constexpr int64_t kAnyNs = 2'000'000'000;
  int64_t span = kAnyNs;
  struct statfs fs;
  if (fstatfs(fd, &fs) == 0) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case 0xEF53:      // ext2, ext3, ext4
      case 0x01021994:  // tmpfs
      case 0x58465342:  // xfs
      case 0x9123683E:  // btrfs
      case 0xF2F52010:  // f2fs
      {
        timespec res{};
        clock_getres(CLOCK_REALTIME_COARSE, &res);
        int64_t tick = int64_t(res.tv_sec) * 1000000000 + res.tv_nsec;
        span = std::max<int64_t>(20'000'000, 4 * tick);
        if (span > kAnyNs) span = kAnyNs;
        break;
      }
      default: break;
    }
  } else {
    return kAnyNs;  // asked again next time
  }
  std::lock_guard lock(mu);
  if (known.size() > 256) known.clear();
  known[dev] = span;
  return span;
}

bool SettledSince(int64_t readWallNs, int64_t span, int64_t mtimeNs, int64_t ctimeNs) {
  return readWallNs - mtimeNs > span && readWallNs - ctimeNs > span;
}

int64_t WallNs() {
  // The coarse clock the host stamps changes with: a machine that stalls
  // may leave it behind the fine one, and a change stamped by it then looks
  // older than it is.
  timespec wall;
  clock_gettime(CLOCK_REALTIME_COARSE, &wall);
  return int64_t(wall.tv_sec) * 1000000000 + wall.tv_nsec;
}

EntryKind KindOfLinkTarget(const std::string& hostPath, const std::string& realRoot) {
  mode_t mode;
  return KindOfLinkAt(AT_FDCWD, hostPath.c_str(), hostPath, realRoot, mode);
}

namespace {

DirKey KeyOf(const struct stat& st) {
  return DirKey{st.st_dev, st.st_ino, Ns(st.st_mtim), Ns(st.st_ctim), int64_t(st.st_size)};
}

int64_t Ns(const statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

DirKey KeyOf(const struct statx& sx) {
  return DirKey{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, Ns(sx.stx_mtime), Ns(sx.stx_ctime),
                int64_t(sx.stx_size)};
}

}  // namespace

std::shared_ptr<DirMap> ReadDirectoryFd(int fd, const std::string& hostDir, const std::string& realRoot,
                                        std::vector<KnownStat>* known) {
  auto map = std::make_shared<DirMap>();
  ReadDelay();
  std::string realDir;
  const std::vector<std::string>* pseudo = PseudoMountsIn(hostDir);
  alignas(8) char buf[32768];
  for (;;) {
    ssize_t n = HostReadDir(fd, buf, sizeof buf);
    if (n < 0) return nullptr;
    if (n == 0) break;
    map->entries.reserve(map->entries.size() + size_t(n) / 24);  // the smallest record takes 24 bytes
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<dirent64*>(buf + at);
      at += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      KnownStat seen;
      MappedEntry e = EntryOf(fd, hostDir, realRoot, d->d_name, d->d_type, known ? &seen : nullptr);
      // The kernel's pseudo file systems are on no drive.
      if (e.kind == EntryKind::Dir && !e.link && pseudo &&
          std::find(pseudo->begin(), pseudo->end(), name) != pseudo->end())
        continue;
      BreakLoop(e, fd, hostDir, realRoot, realDir);
      map->entries.push_back(std::move(e));
      if (known) known->push_back(seen);
    }
  }
  // Names that clash are rare: sorted neighbours find them without an index.
  std::vector<const std::string*> names;
  names.reserve(map->entries.size());
  for (const auto& e : map->entries) names.push_back(&e.dos);
  std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  auto same = [](const std::string* a, const std::string* b) { return *a == *b; };
  if (std::adjacent_find(names.begin(), names.end(), same) != names.end()) MakeUnique(*map);
  return map;
}

namespace {

// Bounded by directories and by entries, so a walk over a large disk
// cannot grow it without end.
void Store(const std::string& hostDir, const DirKey& key, std::shared_ptr<DirMap> map, int64_t now, bool settled) {
  auto& cache = Cache();
  // Entries stored since the last count: a bound from above, counted again
  // only when it passes the limit.
  static size_t stored = 0;
  stored += map->entries.size();
  if (stored > kCacheEntryLimit) {
    stored = map->entries.size();
    for (const auto& [dir, c] : cache) stored += c.map->entries.size();
  }
  if (cache.size() >= kCacheLimit || stored > kCacheEntryLimit) {
    // The least recently used half goes: a walk keeps the directories above
    // it, which it passes through again and again.
    std::vector<uint64_t> uses;
    uses.reserve(cache.size());
    for (const auto& [dir, c] : cache) uses.push_back(c.usedAt);
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    uint64_t cut = uses.empty() ? 0 : uses[uses.size() / 2];
    std::erase_if(cache, [&](const auto& kv) { return kv.second.usedAt <= cut; });
    stored = map->entries.size();
    for (const auto& [dir, c] : cache) stored += c.map->entries.size();
  }
  // Within an operation that trusts what it has looked at, the new mapping
  // is such a look.
  MarkTrusted(cache[hostDir] = CachedDir{key, std::move(map), now, settled, false, ++UseCount()});
}

}  // namespace

void AdoptDirectory(const std::string& hostDir, const struct statx& sx, std::shared_ptr<DirMap> map, bool settled) {
  Store(hostDir, KeyOf(sx), std::move(map), MonotonicNs(), settled);
}

std::shared_ptr<const DirMap> MapDirectory(const std::string& hostDir, const std::string& realRoot, uint16_t& error,
                                           bool* cached, int* dirFd, struct statx* dirStat, bool keep) {
  auto& cache = Cache();
  auto it = cache.find(hostDir);
  int64_t now = MonotonicNs();
  if (cached) *cached = false;
  if (!dirFd && it != cache.end() && it->second.settled && now - it->second.checkedAt < kTrustNs &&
      !hostcall::LooksAfresh()) {
    if (cached) *cached = true;
    it->second.usedAt = ++UseCount();
    return it->second.map;
  }
  // Looked at already in this operation: taken as it is, what it lacks
  // included (the exact host names that open, make and rename find a
  // change of another program's).
  if (!dirFd && it != cache.end() && TrustedNow(it->second)) {
    it->second.usedAt = ++UseCount();
    return it->second.map;
  }
  DirKey key;
  int fd = -1;
  // The clock before the look at the directory's times: what a reading
  // may have missed is judged from there.
  const int64_t lookedAt = WallNs();
  if (dirFd || it == cache.end()) {
    fd = HostOpenDir(hostDir.c_str());
    // One look gives the cache key and, for a search, the time of ".".
    struct statx sx;
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (fd < 0 || HostStatDir(fd, mask, &sx) != 0) {
      error = HostDirError(errno);
      if (fd >= 0) close(fd);
      if (it != cache.end()) cache.erase(it);
      return nullptr;
    }
    key = KeyOf(sx);
    if (dirStat) *dirStat = sx;
  } else {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = HostDirError(errno);
      cache.erase(it);
      return nullptr;
    }
    key = KeyOf(st);
  }
  auto done = [&](std::shared_ptr<const DirMap> map) {
    if (dirFd) {
      *dirFd = fd;
    } else if (fd >= 0) {
      close(fd);
    }
    return map;
  };
  // A search lists what is there, so it trusts only a settled mapping; a
  // look-up also the one the PC kept up to date itself.
  if (it != cache.end() && it->second.key == key && (it->second.settled || (!dirFd && it->second.ours))) {
    // Looked at just now: what it lacks is not there.
    it->second.checkedAt = now;
    it->second.usedAt = ++UseCount();
    MarkTrusted(it->second);
    return done(it->second.map);
  }
  if (fd < 0) {
    fd = HostOpenDir(hostDir.c_str());
    if (fd < 0) {
      error = HostDirError(errno);
      return nullptr;
    }
  }
  // A directory that can be read but not entered shows names it cannot
  // tell anything of: access denied, as for one that cannot be read.
  if (!Enterable(hostDir)) {
    close(fd);
    cache.erase(hostDir);
    error = kAccessDenied;
    return nullptr;
  }
  std::shared_ptr<DirMap> map = ReadDirectoryFd(fd, hostDir, realRoot);
  if (!map) {
    error = HostDirError(errno);
    close(fd);
    cache.erase(hostDir);
    return nullptr;
  }
  bool settled = SettledSince(lookedAt, SettleNs(fd, key.dev), key.mtimeNs, key.ctimeNs) && !hostcall::LooksAfresh();
  if (keep) Store(hostDir, key, map, now, settled);
  return done(map);
}

namespace {

// Of a directory probed for plain names: its names that are valid short
// names, by their upper case, read in one pass and kept while the
// directory stays as it was, so the next names looked for in it cost a
// look at its times and at the entries that match.
struct NameIndex {
  DirKey key;
  bool settled;
  std::unordered_map<std::string, std::vector<std::string>> byUpper;
  size_t names = 0;
};

std::unordered_map<std::string, NameIndex>& Indexes() {
  static std::unordered_map<std::string, NameIndex> indexes;
  return indexes;
}

constexpr size_t kIndexLimit = 64;
constexpr size_t kIndexNameLimit = 100000;

using internal::UpperAscii;

// The index of the open directory `fd`, read again unless it is known and
// the directory has not changed since; null when it cannot be read.
const NameIndex* IndexOf(int fd, const std::string& hostDir) {
  const int64_t lookedAt = WallNs();
  struct statx sx;
  if (HostStatDir(fd, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return nullptr;
  DirKey key = KeyOf(sx);
  auto& indexes = Indexes();
  auto it = indexes.find(hostDir);
  if (it != indexes.end() && it->second.settled && it->second.key == key) return &it->second;
  ReadDelay();
  NameIndex index{key, false, {}, 0};
  alignas(8) char buf[32768];
  for (;;) {
    ssize_t n = HostReadDir(fd, buf, sizeof buf);
    if (n < 0) return nullptr;
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<dirent64*>(buf + at);
      at += d->d_reclen;
      std::string_view name(d->d_name);
      if (!IsValid83(name) || IsReservedDeviceName(name)) continue;
      index.byUpper[UpperAscii(name)].emplace_back(name);
      ++index.names;
    }
  }
  index.settled = SettledSince(lookedAt, SettleNs(fd, key.dev), key.mtimeNs, key.ctimeNs) && !hostcall::LooksAfresh();
  size_t names = index.names;
  for (const auto& [dir, known] : indexes) names += known.names;
  if (indexes.size() >= kIndexLimit || names > kIndexNameLimit) indexes.clear();
  return &(indexes[hostDir] = std::move(index));
}

}  // namespace

std::shared_ptr<const DirMap> ProbeDirectory(const std::string& hostDir, const std::string& realRoot,
                                             std::string_view dosName) {
  int fd = HostOpenDir(hostDir.c_str());
  if (fd < 0) return nullptr;
  // Names that cannot be entered tell nothing: access denied, as a mapping says.
  const NameIndex* index = Enterable(hostDir) ? IndexOf(fd, hostDir) : nullptr;
  if (!index) {
    int error = errno ? errno : EACCES;
    close(fd);
    errno = error;
    return nullptr;
  }
  const std::vector<std::string>* pseudo = PseudoMountsIn(hostDir);
  auto map = std::make_shared<DirMap>();
  // Who can show a plain name: a valid short name that upper-cases to it,
  // or a host program without a dot whose name with ".EXE" is it. Of those
  // the first byte-wise keeps it; every other one is mangled.
  std::string_view stem = dosName.ends_with(".EXE") ? dosName.substr(0, dosName.size() - 4) : std::string_view{};
  std::vector<std::string> candidates;
  for (std::string_view key : {dosName, stem}) {
    if (key.empty()) continue;
    auto it = index->byUpper.find(std::string(key));
    if (it == index->byUpper.end()) continue;
    for (const std::string& name : it->second)
      if (key == dosName || name.find('.') == std::string::npos) candidates.push_back(name);
  }
  bool found = false;
  MappedEntry best;
  for (const std::string& name : candidates) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
    unsigned char type = S_ISDIR(st.st_mode)   ? DT_DIR
                         : S_ISREG(st.st_mode) ? DT_REG
                         : S_ISLNK(st.st_mode) ? DT_LNK
                                               : DT_FIFO;
    MappedEntry e = EntryOf(fd, hostDir, realRoot, name.c_str(), type);
    if (e.kind == EntryKind::Dir && !e.link && pseudo &&
        std::find(pseudo->begin(), pseudo->end(), name) != pseudo->end())
      continue;
    std::string realDir;
    BreakLoop(e, fd, hostDir, realRoot, realDir);
    if (e.dos != dosName || (found && !(e.host < best.host))) continue;
    best = std::move(e);
    found = true;
  }
  close(fd);
  if (found) map->entries.push_back(std::move(best));
  return map;
}

const MappedEntry* FindInDirectory(const std::string& hostDir, const std::string& realRoot, std::string_view dosName,
                                   std::shared_ptr<const DirMap>& map, uint16_t* mapError) {
  uint16_t error = 0;
  bool cached = false;
  // A walk's directory read ahead: its subdirectories are known.
  if (const MappedEntry* e = WalkLookup(hostDir, dosName, map)) {
    if (mapError) *mapError = 0;
    return e;
  }
  // A directory never listed is not mapped for one plain name: a program
  // looked for along PATH would otherwise map all of every folder on it.
  // One asked again and again (a walk passes through it) is mapped once.
  if (!MangledShape(dosName) && ProbeRatherThanMap(hostDir)) {
    map = ProbeDirectory(hostDir, realRoot, dosName);
    if (mapError) *mapError = map ? 0 : HostDirError(errno);
    return map && !map->entries.empty() ? &map->entries[0] : nullptr;
  }
  map = MapDirectory(hostDir, realRoot, error, &cached);
  if (mapError) *mapError = map ? 0 : error;
  if (!map) return nullptr;
  const MappedEntry* e = map->Find(dosName);
  if (e || !cached) return e;
  InvalidateDirectory(hostDir);
  map = MapDirectory(hostDir, realRoot, error);
  if (mapError) *mapError = map ? 0 : error;
  return map ? map->Find(dosName) : nullptr;
}

std::string DosNameOfHost(const std::string& hostDir, const std::string& realRoot, std::string_view hostName) {
  if (IsValid83(hostName) && !IsReservedDeviceName(hostName) && ProbeRatherThanMap(hostDir)) {
    int fd = HostOpenDir(hostDir.c_str());
    if (fd >= 0) {
      std::string name(hostName);
      struct stat st;
      bool there = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      unsigned char type = !there                ? DT_UNKNOWN
                           : S_ISDIR(st.st_mode) ? DT_DIR
                           : S_ISREG(st.st_mode) ? DT_REG
                           : S_ISLNK(st.st_mode) ? DT_LNK
                                                 : DT_FIFO;
      std::string dos = there ? EntryOf(fd, hostDir, realRoot, name.c_str(), type).dos : std::string();
      close(fd);
      if (!there) return {};
      // It keeps its short name unless a name sorting first shows the same.
      auto probe = ProbeDirectory(hostDir, realRoot, dos);
      if (probe && !probe->entries.empty() && probe->entries[0].host == hostName) return dos;
    }
  }
  uint16_t error = 0;
  auto map = MapDirectory(hostDir, realRoot, error);
  if (!map) return {};
  const MappedEntry* e = map->FindHost(hostName);
  if (!e) {
    InvalidateDirectory(hostDir);
    map = MapDirectory(hostDir, realRoot, error);
    e = map ? map->FindHost(hostName) : nullptr;
  }
  return e ? e->dos : std::string();
}

uint16_t EntryNamed(const std::string& hostDir, const std::string& realRoot, std::string_view hostName,
                    MappedEntry& out, bool& found) {
  found = false;
  const std::string name(hostName);
  const std::string path = hostDir == "/" ? "/" + name : hostDir + "/" + name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kDosOk;
    return HostDirError(errno);
  }
  if (S_ISLNK(st.st_mode)) {
    // Where a link leads and whether it goes round are told from its
    // directory, as a reading of the directory tells them.
    int fd = open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return HostDirError(errno);
    out = EntryOf(fd, hostDir, realRoot, name.c_str(), DT_LNK);
    std::string realDir;
    BreakLoop(out, fd, hostDir, realRoot, realDir);
    close(fd);
  } else if (S_ISDIR(st.st_mode)) {
    const std::vector<std::string>* pseudo = PseudoMountsIn(hostDir);
    if (pseudo && std::find(pseudo->begin(), pseudo->end(), name) != pseudo->end()) return kDosOk;
    out = MappedEntry{name, DosNameFor(name, false), EntryKind::Dir, false};
  } else {
    bool file = S_ISREG(st.st_mode);
    bool program = file && (st.st_mode & 0111) && name.find('.') == std::string::npos;
    out = MappedEntry{name, DosNameFor(name, program), file ? EntryKind::File : EntryKind::Special, false};
  }
  found = true;
  return kDosOk;
}

// A directory that cannot be read for a failing disk is a read fault, not
// a path that is not there.
uint16_t HostDirError(int error) { return HostError(error, HostWork::Read, kPathNotFound); }

bool Enterable(const std::string& hostDir) {
  return HostCanEnter(hostDir.c_str()) == 0 || (errno != EACCES && errno != EPERM);
}

namespace {

// The cached mapping of a directory the PC is about to change, when it was
// looked at just now (so nothing else changed it unseen); null otherwise.
CachedDir* Changing(const std::string& hostDir) {
  auto& cache = Cache();
  auto it = cache.find(hostDir);
  if (it == cache.end()) return nullptr;
  if (!TrustedNow(it->second) && (MonotonicNs() - it->second.checkedAt >= kTrustNs || hostcall::LooksAfresh())) {
    cache.erase(it);
    return nullptr;
  }
  // A search may still hold this mapping: it keeps the one it started with.
  if (it->second.map.use_count() > 1) it->second.map = std::make_shared<DirMap>(*it->second.map);
  return &it->second;
}

// The directory last brought up to date and the count of the PC's changes
// then: a second note about it with no change of the PC's between (a
// rename within one directory) needs no second look.
struct LastRestamp {
  std::string hostDir;
  uint64_t changes = 0;
  DirKey key;
};
LastRestamp& Last() {
  static LastRestamp last;
  return last;
}

void Restamp(const std::string& hostDir, CachedDir& dir) {
  LastRestamp& last = Last();
  // Within an operation the mapping follows the PC's changes without a
  // look; the times it keeps are then the ones from before, so the first
  // look after the operation reads the folder again.
  if (TrustedNow(dir)) {
    dir.checkedAt = MonotonicNs();
    dir.ours = true;
    dir.settled = false;
    dir.key.mtimeNs = -1;
    last.hostDir.clear();
    return;
  }
  // The note that called this counted one change of its own.
  if (HostChangeCount() == last.changes + 1 && last.hostDir == hostDir && dir.key == last.key) {
    last.changes = HostChangeCount();
    dir.checkedAt = MonotonicNs();
    dir.ours = true;
    return;
  }
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) {
    Cache().erase(hostDir);
    last.hostDir.clear();
    return;
  }
  dir.key = KeyOf(st);
  dir.checkedAt = MonotonicNs();
  dir.ours = true;
  last = {hostDir, HostChangeCount(), dir.key};
}

}  // namespace

void NoteCreated(const std::string& hostDir, const std::string& hostName, const std::string& dosName, EntryKind kind) {
  NoteHostChange();
  // A new folder may make a path found before ambiguous.
  if (kind == EntryKind::Dir) ForgetResolvedDirs();
  Indexes().erase(hostDir);
  CachedDir* dir = Changing(hostDir);
  if (!dir) return;
  DirMap& map = *dir->map;
  map.Index();
  // An 8.3 service gives the name upper case for the lower case it made;
  // a long service gives the host name as it made it.
  const std::string shown = dosName != hostName ? dosName : DosNameFor(hostName, false);
  const uint32_t at = uint32_t(map.entries.size());
  if (!map.byDos.emplace(shown, at).second) {
    Cache().erase(hostDir);
    return;
  }
  map.entries.push_back(MappedEntry{hostName, shown, kind, false});
  if (map.folded) map.byFolded.emplace(UpperUtf8(hostName), at);
  Restamp(hostDir, *dir);
}

void NoteRemoved(const std::string& hostDir, const std::string& hostName) {
  NoteHostChange();
  Indexes().erase(hostDir);
  CachedDir* dir = Changing(hostDir);
  if (!dir) return;
  DirMap& map = *dir->map;
  MappedEntry* e = const_cast<MappedEntry*>(map.FindHost(hostName));
  // A name that beat another to its short name leaves the loser's name to
  // be worked out again.
  if (!e || map.collided) {
    Cache().erase(hostDir);
    return;
  }
  if (map.indexed) map.byDos.erase(e->dos);
  e->removed = true;
  Restamp(hostDir, *dir);
}

void InvalidateDirectory(const std::string& hostDir) {
  Cache().erase(hostDir);
  Indexes().erase(hostDir);
  ForgetResolvedDirs();
}

void ClearDirectoryCache() {
  Cache().clear();
  Probed().clear();
  Indexes().clear();
  ForgetResolvedDirs();
}

bool TrustingFolders() { return trustDepth > 0; }

uint64_t FolderTrustEpoch() { return trustEpoch; }

}  // namespace pc::dos

namespace pc {

FolderTrust::FolderTrust() {
  if (dos::trustDepth++ == 0) ++dos::trustEpoch;
}

FolderTrust::~FolderTrust() {
  if (--dos::trustDepth == 0) dos::ForgetResolvedDirs();
}

void RenewFolderTrust() {
  ++dos::trustEpoch;
  dos::ForgetResolvedDirs();
}

}  // namespace pc
