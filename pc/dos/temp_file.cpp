// Files of a new unique name (5Ah), and the leftovers of programs that
// were killed while they had one.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/named_services.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/host_calls.h"

namespace pc {

namespace dos {

namespace {

struct Owned {
  dev_t dev;
  ino_t ino;
  int fd;
};
// A copy keeps at most a batch of its new files here at once.
std::vector<Owned> owned;
std::set<std::string> swept;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// The directory's flock: shared while a file is made and locked, exclusive
// while a sweep runs. -1 when the directory cannot be opened or locked.
int LockDirectory(const std::string& hostDir, int how) {
  int fd = hostcall::Open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, how) != 0) {
    if (errno == EINTR) continue;
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the file open as `fd` is a leftover: a regular file whose lock
// the sweep could take (it holds it until the file is gone, so no maker
// takes it meanwhile), still under the name it was opened by.
bool Unowned(int dirFd, const char* name, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || OwnsTemp(st.st_dev, st.st_ino)) return false;
  struct flock lock = WholeFile(F_RDLCK);
  // A file system that keeps no locks cannot tell: nothing is removed there.
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  struct stat now;
  return fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

}  // namespace

bool IsTempHostName(std::string_view n) {
  if (n.size() != 12 || !n.starts_with("~kv") || !n.ends_with(".$$$")) return false;
  return std::all_of(n.begin() + 3, n.begin() + 8, IsHexDigit);
}

int HoldTemp(int fileFd) {
  int fd = fcntl(fileFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct flock lock = WholeFile(F_WRLCK);
  while (fcntl(fd, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
  }
  return fd;
}

bool OwnTemp(int lockFd, dev_t dev, ino_t ino, uint64_t links) {
  if (lockFd < 0) return true;  // not held: a sweep of another program cannot tell, and leaves it
  // A sweep took it for a leftover before the lock was held: its name is
  // gone, and the maker takes another. (The look came after the lock, and
  // a sweep holds its own until the name is gone.)
  if (links == 0) {
    close(lockFd);
    return false;
  }
  owned.push_back({dev, ino, lockFd});
  return true;
}

bool AnyTempOwned() { return !owned.empty(); }

bool OwnsTemp(dev_t dev, ino_t ino) {
  return std::any_of(owned.begin(), owned.end(), [&](const Owned& o) { return o.dev == dev && o.ino == ino; });
}

void DisownTemp(dev_t dev, ino_t ino) {
  auto it = std::find_if(owned.begin(), owned.end(), [&](const Owned& o) { return o.dev == dev && o.ino == ino; });
  if (it == owned.end()) return;
  close(it->fd);
  owned.erase(it);
}

void SweepTemps(const std::string& hostDir, bool again) {
  if (!swept.insert(hostDir).second && !again) return;
  // Another program making a file there now: its sweep, or ours next run.
  int dirFd = LockDirectory(hostDir, LOCK_EX | LOCK_NB);
  if (dirFd < 0) {
    swept.erase(hostDir);
    return;
  }
  int listFd = dup(dirFd);
  DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
  if (!dir && listFd >= 0) close(listFd);
  std::vector<std::string> leftovers;
  while (dirent* e = dir ? readdir(dir) : nullptr)
    if (IsTempHostName(e->d_name)) leftovers.push_back(e->d_name);
  if (dir) closedir(dir);
  for (const std::string& name : leftovers) {
    int fd = hostcall::OpenAt(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (Unowned(dirFd, name.c_str(), fd)) {
      NoteHostChange();
      if (hostcall::UnlinkAt(dirFd, name.c_str()) == 0) NoteRemoved(hostDir, name);
    }
    close(fd);
  }
  close(dirFd);
}

void ResetTemps() {
  for (const Owned& o : owned) close(o.fd);
  owned.clear();
  swept.clear();
}

}  // namespace dos

namespace {

uint32_t NextCandidate() {
  // Two programs making a file in one directory at once draw different
  // names; a name drawn twice is refused by the exclusive create anyway. A
  // process forked after a draw draws anew, not its parent's next names.
  static std::mt19937 draw;
  static pid_t seededFor = 0;
  // The pid is asked once per process, not for every name.
  static bool forked = (pthread_atfork(nullptr, nullptr, [] { seededFor = 0; }), true);
  (void)forked;
  if (seededFor == 0) {
    seededFor = ::getpid();
    std::random_device device;
    auto now = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    draw.seed(device() ^ now ^ uint32_t(seededFor) * 2654435761u);
  }
  return uint32_t(draw());
}

}  // namespace

uint16_t CreateTempFile(std::string_view dir, uint8_t attr, std::string& name, uint16_t& handle) {
  std::string prefix(dir);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  // A folder given in host names gets the name as the host holds it, so
  // that every long service finds it as it stands.
  dos::DosPath parsed;
  bool hostNamed = dos::ParseDosPath(prefix + "X", dos::PathUse::File, parsed, dos::Names::Either) == kDosOk &&
                   std::find(parsed.hostNamed.begin(), parsed.hostNamed.end(), true) != parsed.hostNamed.end();
  constexpr int kTries = 64;
  uint16_t error = kFileExists;
  for (int i = 0; i < kTries && error == kFileExists; ++i) {
    char part[16];
    // In a folder of host names the name is spelled as the host holds it.
    std::snprintf(part, sizeof part, hostNamed ? "~kv%05x.$$$" : "~KV%05X.$$$", unsigned(NextCandidate() & 0xFFFFF));
    std::string candidate = prefix + part;
    // Owned from its create on (a name a sweep took first is one taken).
    error = dos::Create(candidate, attr, true, handle, {.names = dos::Names::Either, .temp = true});
    if (error != kDosOk) continue;
    const dos::OpenFile* f = dos::Get(handle);
    // The leftovers of the folder go the first time (the new file is ours).
    const std::string hostDir = f->hostPath.substr(0, f->hostPath.find_last_of('/'));
    dos::SweepTemps(hostDir.empty() ? "/" : hostDir);
    name = std::move(candidate);
  }
  if (error == kFileExists) return dos::Fail(kAccessDenied);
  return error == kDosOk ? kDosOk : dos::Fail(error);
}

uint16_t SweepTempFiles(std::string_view dir) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(dir, dos::PathUse::Dir, parsed, dos::Names::Either)) return dos::Fail(error);
  std::string hostDir;
  const dos::Drive& drive = dos::State().drives[parsed.drive];
  if (uint16_t error = dos::ResolveDir(drive, parsed, parsed.parts.size(), hostDir)) return dos::Fail(error);
  if (drive.described.readOnly) return dos::Fail(kWriteProtected);
  dos::SweepTemps(hostDir, true);
  return kDosOk;
}

}  // namespace pc
