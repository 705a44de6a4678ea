// Renames of host names (7156h) and the move of a file or directory to
// another drive on one host file system (the PC's own).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "pc/dos/errors.h"
#include "pc/dos/long_names.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/machine/host_calls.h"

namespace pc {

using dos::Fail;

namespace {

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

bool HoldsOrIs(const std::string& above, const std::string& path) {
  return path == above || (path.size() > above.size() && path.starts_with(above) && path[above.size()] == '/');
}

// A directory that is, or holds, the current directory of any drive is in
// use, however the drives overlap.
bool HoldsCurrentDir(const std::string& hostDir) {
  const std::string real = RealPath(hostDir);
  for (const dos::Drive& drive : dos::State().drives) {
    if (!drive.present) continue;
    dos::DosPath cwd;
    cwd.parts = drive.cwd;
    std::string here;
    if (dos::ResolveDir(drive, cwd, cwd.parts.size(), here) == kDosOk && HoldsOrIs(real, RealPath(here))) return true;
  }
  return false;
}

bool OpenHere(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && dos::HostFileOpen(st.st_dev, st.st_ino);
}

uint16_t Move(std::string_view oldName, std::string_view newName, bool acrossDrives) {
  dos::DosPath from, to;
  if (uint16_t error = dos::ParseDosPath(oldName, dos::PathUse::File, from, dos::Names::Long)) return Fail(error);
  if (uint16_t error = dos::ParseDosPath(newName, dos::PathUse::File, to, dos::Names::Long))
    return Fail(error == kPathNotFound ? kAccessDenied : error);  // a new name that is no name, as 56h says
  if (to.drive != from.drive && !acrossDrives) return Fail(kNotSameDevice);
  if (from.parts.empty() || to.parts.empty() || dos::NamesDevice(from.parts.back()) ||
      dos::NamesDevice(to.parts.back()))
    return Fail(kAccessDenied);
  const dos::DosState& st = dos::State();
  if (st.drives[from.drive].described.readOnly || st.drives[to.drive].described.readOnly) return Fail(kWriteProtected);
  dos::HostEntry source, target;
  if (uint16_t error = dos::ResolveEntry(from, source)) return Fail(error);
  if (!source.exists) return Fail(kFileNotFound);
  if (uint16_t error = dos::CheckListed(source, from.parts.back())) return Fail(error);
  if (uint16_t error = dos::ResolveEntry(to, target, dos::Purpose::Make)) return Fail(error);
  if (target.exists) return target.path == source.path ? kDosOk : Fail(kAccessDenied);
  if (source.kind == dos::EntryKind::Dir) {
    if (!source.link && HoldsCurrentDir(source.path)) return Fail(kAccessDenied);
  } else if (source.kind == dos::EntryKind::File && OpenHere(source.path)) {
    return Fail(kAccessDenied);
  }
  dos::NoteHostChange();
  if (hostcall::Rename(source.path.c_str(), target.path.c_str(), RENAME_NOREPLACE) != 0)
    return Fail(dos::HostError(errno, dos::HostWork::Write));
  const std::string newHost = dos::HostBaseName(target.path);
  dos::NoteRemoved(source.parent, dos::HostBaseName(source.path));
  dos::ForgetListed(source.parent, from.parts.back());
  dos::ForgetListed(target.parent, to.parts.back());
  // A program keeps its .EXE only where the name still has no dot; what a
  // link shows depends on where it now lies: read again.
  struct stat made;
  bool program = source.kind == dos::EntryKind::File && lstat(target.path.c_str(), &made) == 0 &&
                 (made.st_mode & 0111) && newHost.find('.') == std::string::npos;
  if (source.link || program) {
    dos::InvalidateDirectory(target.parent);
  } else {
    dos::NoteCreated(target.parent, newHost, newHost, source.kind);
  }
  if (source.kind == dos::EntryKind::Dir) {
    dos::InvalidateDirectory(source.path);
    dos::ForgetListedBelow(source.path);
  }
  return kDosOk;
}

}  // namespace

uint16_t LongRenameFile(std::string_view oldName, std::string_view newName) { return Move(oldName, newName, false); }

uint16_t MoveAcrossDrives(std::string_view oldName, std::string_view newName) { return Move(oldName, newName, true); }

}  // namespace pc
