// The long-name services on directories, attributes and times (7139h to
// 7147h). Where a rule is DOS's, the 8.3 service's own body keeps it
// (named_services.h); here is what only host names need.
#include "pc/dos/long_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "pc/dos/attr.h"
#include "pc/dos/dirs.h"
#include "pc/dos/dostime.h"
#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/named_services.h"
#include "pc/machine/host_calls.h"

namespace pc {

using dos::Fail;

namespace dos {

bool IsCurrentDir(const Drive& drive, const std::string& hostDir) {
  DosPath cwd;
  cwd.parts = drive.cwd;
  std::string here;
  return ResolveDir(drive, cwd, cwd.parts.size(), here) == kDosOk && here == hostDir;
}

namespace {

// The 8.3 names of the way from the drive's root to the host directory
// `hostDir` below it; false where one has none.
bool DosPartsOf(const Drive& drive, const std::string& hostDir, std::vector<std::string>& parts) {
  parts.clear();
  if (hostDir == drive.root) return true;
  std::string rest = hostDir.substr(drive.root == "/" ? 1 : drive.root.size() + 1);
  std::string dir = drive.root;
  for (size_t start = 0; start <= rest.size();) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    std::string host = rest.substr(start, slash - start);
    std::string shown = DosNameIn(drive, dir, host);
    if (shown.empty()) return false;
    parts.push_back(std::move(shown));
    if (dir != "/") dir += '/';
    dir += host;
    start = slash + 1;
  }
  return true;
}

// The entry a long name stands for, for the services on one entry: the
// root has none.
uint16_t EntryOfName(std::string_view name, DosPath& path, HostEntry& entry) {
  if (uint16_t error = ParseDosPath(name, PathUse::File, path, Names::Long)) return error;
  if (path.parts.empty()) return kPathNotFound;
  if (NamesDevice(path.parts.back())) return kAccessDenied;
  if (uint16_t error = ResolveEntry(path, entry)) return error;
  return entry.exists ? kDosOk : kFileNotFound;
}

}  // namespace

}  // namespace dos

uint16_t LongMakeDir(std::string_view path) { return dos::MakeDirNamed(path, dos::Names::Long); }
uint16_t LongRemoveDir(std::string_view path) { return dos::RemoveDirNamed(path, dos::Names::Long); }
uint16_t LongDeleteFile(std::string_view name) { return dos::DeleteNamed(name, dos::Names::Long); }
uint16_t LongGetFileAttr(std::string_view name, uint8_t& attr) {
  return dos::GetAttrNamed(name, dos::Names::Long, attr);
}
uint16_t LongSetFileAttr(std::string_view name, uint8_t attr) {
  return dos::SetAttrNamed(name, dos::Names::Long, attr);
}

uint16_t LongChangeDir(std::string_view path) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Dir, parsed, dos::Names::Long)) return Fail(error);
  dos::Drive& drive = dos::State().drives[parsed.drive];
  std::string hostDir;
  if (uint16_t error = dos::ResolveDir(drive, parsed, parsed.parts.size(), hostDir)) return Fail(error);
  if (!dos::Enterable(hostDir)) return Fail(kAccessDenied);
  // The drive keeps its current directory as the 8.3 services see it.
  dos::DosPath shown;
  shown.drive = parsed.drive;
  if (!dos::DosPartsOf(drive, hostDir, shown.parts)) return Fail(kPathNotFound);
  if (shown.Full().size() - 2 > kMaxDirPathLength) return Fail(kPathNotFound);
  drive.cwd = std::move(shown.parts);
  return kDosOk;
}

uint16_t LongGetCurrentDir(uint8_t drive, std::string& out) {
  dos::DosPath cwd;
  if (uint16_t error = dos::CurrentDirOf(drive, cwd)) return Fail(error);
  // A directory removed since it was made current has no host names to
  // give: it keeps the names DOS has of it.
  if (dos::FormOf(cwd, NameForm::Long, out) != kDosOk) out = cwd.Full();
  return kDosOk;
}

uint16_t LongGetWriteTime(std::string_view name, uint32_t& stamp) {
  dos::DosPath path;
  dos::HostEntry entry;
  if (uint16_t error = dos::EntryOfName(name, path, entry)) return Fail(error);
  struct stat st;
  int rc = entry.kind == dos::EntryKind::Special ? lstat(entry.path.c_str(), &st) : stat(entry.path.c_str(), &st);
  if (rc != 0) return Fail(kFileNotFound);
  stamp = DosStampFromUnix(st.st_mtim.tv_sec);
  return kDosOk;
}

uint16_t LongSetWriteTime(std::string_view name, uint32_t stamp) {
  int64_t seconds = 0;
  if (!UnixFromDosStamp(stamp, seconds)) return Fail(kInvalidData);
  dos::DosPath path;
  dos::HostEntry entry;
  if (uint16_t error = dos::EntryOfName(name, path, entry)) return Fail(error);
  if (dos::State().drives[path.drive].described.readOnly) return Fail(kWriteProtected);
  if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return Fail(error);
  if (entry.kind == dos::EntryKind::Special) return Fail(kAccessDenied);
  dos::EntryInfo info;
  if (!dos::InfoOfPath(entry.path, entry.kind, info)) return Fail(kFileNotFound);
  // As through a handle, which a read-only file does not give for writing.
  if (entry.kind == dos::EntryKind::File && FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
  struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
  dos::NoteHostChange();
  if (hostcall::SetTimes(entry.path.c_str(), times) != 0) return Fail(dos::HostError(errno, dos::HostWork::Write));
  return kDosOk;
}

}  // namespace pc
