/*
 * Wraps the host calls for reading directories and DOS attributes. Apart from HostClose, each
 * function first asks hostcall::Fails, which can make it return -1 without touching the host;
 * otherwise the result and errno are the system's. Two shared flags remember that the kernel lacks
 * a newer call, after which the path is used instead of the descriptor.
 */
#include "pc/internal/dos/dir_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "pc/machine/host_calls.h"

namespace pc::dos {

namespace {

using hostcall::Fails;
using hostcall::Kind;

constexpr const char* kDosAttribName = "user.DOSATTRIB";

// getxattrat (Linux 6.13 on) looks the name up from the open directory
// instead of walking the whole path again for every entry of a search.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif
// Worker threads ask too: the first ENOSYS turns it off for all of them.
std::atomic<bool> haveGetXattrAt = kGetXattrAt > 0;
// faccessat2 takes an open directory with AT_EMPTY_PATH on Linux 5.8 on.
std::atomic<bool> haveEmptyPathAccess = true;

// Laid out as the kernel's own argument block: the buffer's address as 64 bits, its size, and
// flags, which are 0 for a read.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

}  // namespace

int HostOpenDir(const char* path, bool noFollow) {
  if (Fails(Kind::OpenDir, path)) return -1;
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
}

// `path` serves only the Fails check; the directory opened is `name` below dirFd, and a symbolic
// link there is refused.
int HostOpenDirAt(int dirFd, const char* name, const char* path) {
  if (Fails(Kind::OpenDir, path)) return -1;
  return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

int HostStatDir(int dirFd, unsigned mask, struct statx* out) {
  if (Fails(Kind::StatDir, "")) return -1;
  return statx(dirFd, "", AT_EMPTY_PATH, mask, out);
}

long HostReadDir(int dirFd, void* buf, size_t size) {
  if (Fails(Kind::ReadDir, "")) return -1;
  return getdents64(dirFd, buf, size);
}

int HostStatEntry(int dirFd, const char* name, int flags, unsigned mask, struct statx* out) {
  if (Fails(Kind::StatEntry, name)) return -1;
  return statx(dirFd, name, flags, mask, out);
}

long HostDosAttrib(int dirFd, const char* hostDir, const char* name, void* buf, size_t size) {
  if (Fails(Kind::DosAttrib, name)) return -1;
  if (haveGetXattrAt.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(buf), uint32_t(size), 0};
    long n = syscall(kGetXattrAt, dirFd, name, 0, kDosAttribName, &args, sizeof args);
    if (n >= 0 || errno != ENOSYS) return n;
    // Relaxed order is enough: the flag guards no other data, and a thread that still sees true
    // just makes one more failing call.
    haveGetXattrAt.store(false, std::memory_order_relaxed);
  }
  std::string dir(hostDir);
  // Keeps the root from giving "//name".
  std::string path = dir == "/" ? "/" + std::string(name) : dir + "/" + name;
  return getxattr(path.c_str(), kDosAttribName, buf, size);
}

int HostCanEnter(const char* path) {
  if (Fails(Kind::CanEnter, path)) return -1;
  return faccessat(AT_FDCWD, path, X_OK, AT_EACCESS);
}

int HostCanEnterFd(int dirFd, const char* path) {
  if (Fails(Kind::CanEnter, path)) return -1;
  if (haveEmptyPathAccess.load(std::memory_order_relaxed)) {
    int r = faccessat(dirFd, "", X_OK, AT_EACCESS | AT_EMPTY_PATH);
    // Only EINVAL means the flag is unknown; another error, such as EACCES, is the answer itself.
    if (r == 0 || errno != EINVAL) return r;
    haveEmptyPathAccess.store(false, std::memory_order_relaxed);
  }
  return faccessat(AT_FDCWD, path, X_OK, AT_EACCESS);
}

long HostDosAttribFd(int fd, const char* path, void* buf, size_t size) {
  if (Fails(Kind::DosAttrib, path)) return -1;
  return fgetxattr(fd, kDosAttribName, buf, size);
}

void HostClose(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace pc::dos
