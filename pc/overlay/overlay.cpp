#include "pc/overlay/overlay.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "pc/dos/paths.h"
#include "pc/ems/ems.h"
#include "pc/program/environment.h"
#include "pc/internal/program/environment_internal.h"

namespace pc {
namespace {

struct Overlay {
  void* handle = nullptr;
  const OverlayTable* table = nullptr;
  std::string hostPath;
} overlay;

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

}  // namespace

int OvrInit(std::string_view fileName) {
  OvrDone();
  std::string host;
  if (fileName.empty() || !Locate(fileName, host)) return kOvrNotFound;
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return kOvrError;
  auto* table = static_cast<const OverlayTable*>(dlsym(handle, kOverlayTableSymbol));
  if (!table || table->tableSize != sizeof(OverlayTable) || table->abiVersion != kOverlayAbiVersion ||
      !table->buildId || std::strcmp(table->buildId, kBuildId) != 0) {
    dlclose(handle);
    return kOvrError;
  }
  overlay = {handle, table, host};
  return kOvrOk;
}

int OvrInitEms() {
  if (!overlay.table) return kOvrError;
  if (!EmsPresent()) return kOvrNoEmsDriver;
  struct stat st {};
  uint16_t free = 0, total = 0;
  EmsPageCounts(free, total);
  if (stat(overlay.hostPath.c_str(), &st) != 0 ||
      uint64_t(free) * kEmsPageBytes < uint64_t(st.st_size))
    return kOvrNoEmsMemory;
  return kOvrOk;
}

const OverlayTable* OverlayEntries() { return overlay.table; }
const std::string& OverlayHostPath() { return overlay.hostPath; }

void OvrDone() {
  if (overlay.handle) dlclose(overlay.handle);
  overlay = {};
}

}  // namespace pc
