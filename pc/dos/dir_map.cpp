#include "pc/internal/dos/dir_map.h"

#include <dirent.h>
#include <sys/types.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <numeric>

#include "pc/internal/dos/dos_state.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/names.h"
#include "pc/internal/dos/pseudo_mounts.h"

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
  bool ours;          // brought up to date after the PC's own change
};

constexpr int64_t kTrustNs = 1'000'000'000;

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
  for (const auto& e : entries)
    if (!e.removed && e.host == hostName) return &e;
  return nullptr;
}

EntryKind KindOfLinkTarget(const std::string& hostPath, const std::string& realRoot) {
  char buf[PATH_MAX];
  if (!realpath(hostPath.c_str(), buf)) return EntryKind::Special;
  std::string_view real(buf);
  bool inside = realRoot == "/" || real == realRoot ||
                (real.starts_with(realRoot) && real.size() > realRoot.size() && real[realRoot.size()] == '/');
  if (!inside) return EntryKind::Special;
  struct stat st;
  if (stat(buf, &st) != 0) return EntryKind::Special;
  if (S_ISDIR(st.st_mode)) return EntryKind::Dir;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Special;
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

std::shared_ptr<DirMap> ReadDirectoryFd(int fd, const std::string& hostDir, const std::string& realRoot) {
  auto map = std::make_shared<DirMap>();
  const std::vector<std::string>* pseudo = PseudoMountsIn(hostDir);
  alignas(8) char buf[32768];
  for (;;) {
    ssize_t n = getdents64(fd, buf, sizeof buf);
    if (n <= 0) break;
    map->entries.reserve(map->entries.size() + size_t(n) / 24);  // the smallest record takes 24 bytes
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<dirent64*>(buf + at);
      at += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      MappedEntry e{std::string(name), {}, EntryKind::Special, false};
      unsigned char type = d->d_type;
      if (type == DT_UNKNOWN) {
        struct stat est;
        if (fstatat(fd, d->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0)
          type = S_ISDIR(est.st_mode) ? DT_DIR : S_ISREG(est.st_mode) ? DT_REG : S_ISLNK(est.st_mode) ? DT_LNK : DT_FIFO;
      }
      if (type == DT_DIR) {
        if (pseudo && std::find(pseudo->begin(), pseudo->end(), name) != pseudo->end()) continue;
        e.kind = EntryKind::Dir;
      } else if (type == DT_REG) {
        e.kind = EntryKind::File;
      } else if (type == DT_LNK) {
        e.link = true;
        e.kind = KindOfLinkTarget(hostDir + "/" + e.host, realRoot);
      }
      bool program = false;
      if (e.kind == EntryKind::File && name.find('.') == std::string_view::npos) {
        struct stat est;
        program = fstatat(fd, d->d_name, &est, 0) == 0 && (est.st_mode & 0111);
      }
      e.dos = DosNameFor(e.host, program);
      map->entries.push_back(std::move(e));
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
  static size_t cachedEntries = 0;
  if (cache.size() >= kCacheLimit || cachedEntries > kCacheEntryLimit) {
    cache.clear();
    cachedEntries = 0;
  }
  cachedEntries += map->entries.size();
  cache[hostDir] = CachedDir{key, std::move(map), now, settled, false};
}

}  // namespace

void AdoptDirectory(const std::string& hostDir, const struct statx& sx, std::shared_ptr<DirMap> map, bool settled) {
  Store(hostDir, KeyOf(sx), std::move(map), MonotonicNs(), settled);
}

std::shared_ptr<const DirMap> MapDirectory(const std::string& hostDir, const std::string& realRoot,
                                           uint16_t& error, bool* cached, int* dirFd, struct statx* dirStat) {
  auto& cache = Cache();
  auto it = cache.find(hostDir);
  int64_t now = MonotonicNs();
  if (cached) *cached = false;
  if (!dirFd && it != cache.end() && it->second.settled && now - it->second.checkedAt < kTrustNs) {
    if (cached) *cached = true;
    return it->second.map;
  }
  DirKey key;
  int fd = -1;
  if (dirFd || it == cache.end()) {
    fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // One look gives the cache key and, for a search, the time of ".".
    struct statx sx;
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (fd < 0 || statx(fd, "", AT_EMPTY_PATH, mask, &sx) != 0) {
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
    return done(it->second.map);
  }
  if (fd < 0) {
    fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  timespec wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  bool settled = Ns(wall) - key.mtimeNs > 2'000'000'000LL && Ns(wall) - key.ctimeNs > 2'000'000'000LL;
  Store(hostDir, key, map, now, settled);
  return done(map);
}

const MappedEntry* FindInDirectory(const std::string& hostDir, const std::string& realRoot, std::string_view dosName,
                                   std::shared_ptr<const DirMap>& map, uint16_t* mapError) {
  uint16_t error = 0;
  bool cached = false;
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

uint16_t HostDirError(int error) { return error == EACCES || error == EPERM ? kAccessDenied : kPathNotFound; }

bool Enterable(const std::string& hostDir) {
  return faccessat(AT_FDCWD, hostDir.c_str(), X_OK, AT_EACCESS) == 0 || (errno != EACCES && errno != EPERM);
}

namespace {

// The cached mapping of a directory the PC is about to change, when it was
// looked at just now (so nothing else changed it unseen); null otherwise.
CachedDir* Changing(const std::string& hostDir) {
  auto& cache = Cache();
  auto it = cache.find(hostDir);
  if (it == cache.end()) return nullptr;
  if (MonotonicNs() - it->second.checkedAt >= kTrustNs) {
    cache.erase(it);
    return nullptr;
  }
  // A search may still hold this mapping: it keeps the one it started with.
  if (it->second.map.use_count() > 1) it->second.map = std::make_shared<DirMap>(*it->second.map);
  return &it->second;
}

void Restamp(const std::string& hostDir, CachedDir& dir) {
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) {
    Cache().erase(hostDir);
    return;
  }
  dir.key = KeyOf(st);
  dir.checkedAt = MonotonicNs();
  dir.ours = true;
}

}  // namespace

void NoteCreated(const std::string& hostDir, const std::string& hostName, const std::string& dosName, EntryKind kind) {
  NoteHostChange();
  CachedDir* dir = Changing(hostDir);
  if (!dir) return;
  DirMap& map = *dir->map;
  map.Index();
  if (!map.byDos.emplace(dosName, uint32_t(map.entries.size())).second) {
    Cache().erase(hostDir);
    return;
  }
  map.entries.push_back(MappedEntry{hostName, dosName, kind, false});
  Restamp(hostDir, *dir);
}

void NoteRemoved(const std::string& hostDir, const std::string& hostName) {
  NoteHostChange();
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

void InvalidateDirectory(const std::string& hostDir) { Cache().erase(hostDir); }

void ClearDirectoryCache() { Cache().clear(); }

}  // namespace pc::dos
