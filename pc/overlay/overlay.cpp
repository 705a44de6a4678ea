#include "pc/overlay/overlay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/dos/paths.h"
#include "pc/ems/ems.h"
#include "pc/internal/program/environment_internal.h"
#include "pc/machine/host_calls.h"
#include "pc/program/environment.h"

namespace pc {
namespace {

struct Overlay {
  void* handle = nullptr;
  const OverlayTable* table = nullptr;
  std::string hostPath;
  uint64_t size = 0;
} overlay;

std::optional<Sha256Digest> expectedDigest;

// No overlay file of this program comes near this size.
constexpr off_t kMaxOverlayBytes = 256 << 20;

bool IsFile(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FindDos(const std::string& dosName, std::string& host) {
  uint16_t error = 0;
  return DosToHost(dosName, host, error) && IsFile(host);
}

std::string AddBackslash(std::string path) {
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path += '\\';
  return path;
}

bool Locate(std::string_view name, std::string& host) {
  std::string bare(name);
  if (FindDos(bare, host)) return true;
  // The program file's directory, through DOS names where a drive holds it.
  const std::string& program = internal::ProgramHostPath();
  std::string dir = program.substr(0, program.find_last_of('/') + 1);
  std::string dosDir;
  if (!dir.empty()) {
    std::string hostDir = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    if (HostToDos(hostDir, dosDir) && FindDos(AddBackslash(dosDir) + bare, host)) return true;
    if (IsFile(dir + bare)) {
      host = dir + bare;
      return true;
    }
  }
  std::string path = GetEnv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t semi = path.find(';', start);
    if (semi == std::string::npos) semi = path.size();
    std::string entry = path.substr(start, semi - start);
    start = semi + 1;
    if (!entry.empty() && FindDos(AddBackslash(entry) + bare, host)) return true;
  }
  return false;
}

// The whole file, read once through one descriptor.
bool ReadWhole(const std::string& host, std::vector<uint8_t>& bytes) {
  int fd = hostcall::Open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxOverlayBytes;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t n = hostcall::Read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;  // cut short while being read
      else done += size_t(n);
    }
    // Grown while being read: not the file whose size was taken.
    uint8_t more = 0;
    if (ok && hostcall::Read(fd, &more, 1) != 0) ok = false;
  }
  close(fd);
  return ok;
}

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// Loads `bytes` as a shared object from a sealed in-memory file of this
// process: what is loaded is what was checked, whatever happens on disk.
void* LoadFromMemory(const std::vector<uint8_t>& bytes) {
  unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
  // Kernels that tell executable memory files apart must be asked for one.
  int fd = memfd_create("KVN.OVR", flags | MFD_EXEC);
  if (fd < 0 && errno == EINVAL) fd = memfd_create("KVN.OVR", flags);
  if (fd < 0) return nullptr;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = hostcall::Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return nullptr;
    }
    done += size_t(n);
  }
  void* handle = nullptr;
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0) {
    // The loader knows an object by the name it was opened by: an overlay
    // loaded before (and kept, as objects with unique symbols are) under
    // the same /proc/self/fd/N would be handed back instead of these bytes.
    // Each load is opened under a descriptor number no load had before.
    static std::set<int> usedNumbers;
    int named = -1;
    for (int from = 3; named < 0;) {
      int candidate = fcntl(fd, F_DUPFD_CLOEXEC, from);
      if (candidate < 0) break;
      if (!usedNumbers.count(candidate)) {
        named = candidate;
      } else {
        close(candidate);
        from = candidate + 1;
      }
    }
    if (named >= 0) {
      usedNumbers.insert(named);
      std::string path = "/proc/self/fd/" + std::to_string(named);
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      close(named);
    }
  }
  // The loaded object keeps its own reference to the memory file.
  close(fd);
  return handle;
}

// Where a memory file cannot hold code (a kernel that forbids it, no /proc):
// the checked bytes are copied into a new folder of this process's own
// (mode 700, made fresh), loaded from there, and removed again at once.
void* LoadFromPrivateCopy(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> bases;
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"})
    if (const char* dir = std::getenv(var); dir && *dir == '/') bases.push_back(dir);
  bases.push_back("/tmp");
  for (const std::string& base : bases) {
    std::string dir = base + "/kvn-ovr-XXXXXX";
    if (!mkdtemp(dir.data())) continue;
    std::string path = dir + "/KVN.OVR";
    void* handle = nullptr;
    int fd = hostcall::Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0500);
    if (fd >= 0) {
      size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = hostcall::Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
      }
      bool whole = close(fd) == 0 && done == bytes.size();
      if (whole) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      hostcall::Unlink(path.c_str());
    }
    hostcall::Rmdir(dir.c_str());
    if (handle) return handle;
  }
  return nullptr;
}

}  // namespace

void SetOverlayDigest(const Sha256Digest& digest) { expectedDigest = digest; }

int OvrInit(std::string_view fileName) {
  OvrDone();
  std::string host;
  if (fileName.empty() || !Locate(fileName, host)) return kOvrNotFound;
  std::vector<uint8_t> bytes;
  if (!expectedDigest || !ReadWhole(host, bytes) || Sha256Of(bytes.data(), bytes.size()) != *expectedDigest)
    return kOvrError;
  void* handle = LoadFromMemory(bytes);
  if (!handle) handle = LoadFromPrivateCopy(bytes);
  if (!handle) return kOvrError;
  auto* table = static_cast<const OverlayTable*>(dlsym(handle, kOverlayTableSymbol));
  if (!table || table->tableSize != sizeof(OverlayTable) || table->abiVersion != kOverlayAbiVersion ||
      !table->buildId || std::strcmp(table->buildId, kBuildId) != 0) {
    dlclose(handle);
    return kOvrError;
  }
  overlay = {handle, table, host, bytes.size()};
  return kOvrOk;
}

int OvrInitEms() {
  if (!overlay.table) return kOvrError;
  if (!EmsPresent()) return kOvrNoEmsDriver;
  uint16_t free = 0, total = 0;
  EmsPageCounts(free, total);
  if (uint64_t(free) * kEmsPageBytes < overlay.size) return kOvrNoEmsMemory;
  return kOvrOk;
}

const OverlayTable* OverlayEntries() { return overlay.table; }
const std::string& OverlayHostPath() { return overlay.hostPath; }

void OvrDone() {
  if (overlay.handle) dlclose(overlay.handle);
  overlay = {};
}

}  // namespace pc
