/*
 * Translates between host paths and DOS paths for callers outside the DOS services. Toward DOS,
 * HostToDos makes the path absolute, and HostToDosParts picks the drive whose root lies closest
 * above it and names each folder below that root in turn. Toward the host, the text is parsed and
 * then resolved to an entry. The drives and the name limit live in the shared DOS state, so a
 * result holds only for the drives as they stand at the call.
 */
#include "pc/dos/paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unordered_map>

#include "pc/dos/errors.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"

namespace pc {

namespace {

// The part of `path` below `root`, or false when `root` does not hold it.
bool Below(const std::string& path, const std::string& root, std::string& rest) {
  // The general test below looks for a slash just after the root, which "/usr" does not have after
  // "/".
  if (root == "/") {
    rest = path.substr(1);
    return true;
  }
  if (path == root) {
    rest.clear();
    return true;
  }
  // The slash check keeps "/home/ab" from counting as below "/home/a".
  if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/') {
    rest = path.substr(root.size() + 1);
    return true;
  }
  return false;
}

// The DOS names of host folders just worked out: the PATH of the
// environment names the same few folders over and over (/usr, /usr/local,
// a home), each of which would otherwise be looked up again. Kept for a
// moment and while the PC changes nothing.
struct NameMemo {
  std::unordered_map<std::string, std::string> byHostPath;
  uint64_t changes = 0;
  int64_t madeNs = 0;
};

std::string MemoDosName(const dos::Drive& drive, const std::string& hostDir, const std::string& hostName) {
  static NameMemo memo;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  // The age counts from the last clearing, not from the last use, so a busy memo is still emptied
  // after 100 ms.
  if (memo.changes != dos::HostChangeCount() || ns - memo.madeNs > 100'000'000 || memo.byHostPath.size() > 256) {
    memo.byHostPath.clear();
    memo.changes = dos::HostChangeCount();
    memo.madeNs = ns;
  }
  // A host path cannot contain a NUL, so the root and the folder cannot run together into another
  // pair's key.
  std::string key = drive.realRoot + '\0' + hostDir + '/' + hostName;
  auto it = memo.byHostPath.find(key);
  if (it != memo.byHostPath.end()) return it->second;
  std::string dos = dos::DosNameIn(drive, hostDir, hostName);
  memo.byHostPath.emplace(std::move(key), dos);
  return dos;
}

}  // namespace

namespace dos {

bool HostToDosParts(const std::string& hostPath, int& driveIndex, std::vector<std::string>& parts) {
  std::string path = std::filesystem::path(hostPath).lexically_normal().string();
  // Normalizing keeps a final slash, and "/usr/" would not equal a root "/usr".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  char real[PATH_MAX];
  // realpath fails for a path that does not exist; the normalized text then stands in for it.
  std::string realPath = realpath(path.c_str(), real) ? std::string(real) : path;
  DosState& st = State();
  int best = -1;
  size_t bestLength = 0;
  std::string bestRest;
  for (int i = 0; i < 26; ++i) {
    const Drive& d = st.drives[i];
    if (!d.present) continue;
    std::string rest;
    for (const std::string* root : {&d.root, &d.realRoot}) {
      const std::string& candidate = root == &d.root ? path : realPath;
      // The longest root wins: with drives at /home/u and /home/u/games, /home/u/games/x belongs
      // to the second, with "x" left over. On equal length the earlier drive letter stays.
      if (Below(candidate, *root, rest) && (best < 0 || root->size() > bestLength)) {
        best = i;
        bestLength = root->size();
        bestRest = rest;
      }
    }
  }
  if (best < 0) return false;
  const Drive& drive = st.drives[best];
  parts.clear();
  // The walk starts at the drive's root as configured, even when the match came through its real
  // root.
  std::string hostDir = drive.root;
  size_t start = 0;
  while (start < bestRest.size()) {
    size_t slash = bestRest.find('/', start);
    if (slash == std::string::npos) slash = bestRest.size();
    std::string hostName = bestRest.substr(start, slash - start);
    start = slash + 1;
    if (hostName.empty()) continue;
    std::string dosName = MemoDosName(drive, hostDir, hostName);
    // On this failure parts may be partly filled and driveIndex is not set.
    if (dosName.empty()) return false;
    parts.push_back(dosName);
    if (hostDir != "/") hostDir += '/';
    hostDir += hostName;
  }
  driveIndex = best;
  return true;
}

}  // namespace dos

bool DosToHost(std::string_view dosPath, std::string& hostPath, uint16_t& error) {
  dos::DosPath parsed;
  // The assignment is meant: zero is success, so error ends as 0 when both steps pass.
  if ((error = dos::ParseDosPath(dosPath, dos::PathUse::File, parsed))) return false;
  dos::HostEntry entry;
  if ((error = dos::ResolveEntry(parsed, entry))) return false;
  hostPath = entry.path;
  return true;
}

bool DosDirToHost(std::string_view dosPath, std::string& hostPath, uint16_t& error) {
  dos::DosPath parsed;
  if ((error = dos::ParseDosPath(dosPath, dos::PathUse::Dir, parsed))) return false;
  dos::HostEntry entry;
  if ((error = dos::ResolveEntry(parsed, entry))) return false;
  hostPath = entry.path;
  return true;
}

bool HostToDos(const std::string& hostPath, std::string& dosPath) {
  std::string absolute = hostPath;
  // An empty path becomes the current directory with a final slash, which HostToDosParts drops.
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    absolute = std::string(cwd) + "/" + hostPath;
  }
  dos::DosPath path;
  if (!dos::HostToDosParts(absolute, path.drive, path.parts)) return false;
  dosPath = path.Full();
  return true;
}

uint16_t FullDosPath(std::string_view path, std::string& full) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Search, parsed)) return dos::Fail(error);
  full = parsed.Full();
  return kDosOk;
}

void SetFullNameLimit(unsigned limit) { dos::State().fullNameLimit = limit; }
unsigned FullNameLimit() { return dos::State().fullNameLimit; }

}  // namespace pc
