/*
 * Makes, removes and enters directories on the host for DOS paths, and keeps the current drive and
 * the drives' current directories in the shared State(). A path is parsed into parts first, then
 * checked and resolved to the host, and the change itself comes last, so an early error leaves the
 * directories as they were. Making and removing have one body for the different kinds of names,
 * and after a success they also bring the kept directory records up to date.
 */
#include "pc/dos/dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/named_services.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/host_calls.h"

namespace pc {

using dos::Fail;

// The order of the checks settles which error wins: a root is refused as access denied even on a
// read-only drive.
uint16_t dos::MakeDirNamed(std::string_view path, Names names) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Dir, parsed, names)) return Fail(error);
  if (parsed.parts.empty()) return Fail(kAccessDenied);
  if (names != Names::Dos && dos::NamesDevice(parsed.parts.back())) return Fail(kAccessDenied);
  if (dos::State().drives[parsed.drive].described.readOnly) return Fail(kWriteProtected);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(parsed, entry, dos::Purpose::Make)) return Fail(error);
  if (entry.exists) return Fail(kAccessDenied);
  if (hostcall::Mkdir(entry.path.c_str(), 0777) != 0)
    return Fail(dos::HostError(errno, dos::HostWork::Write, kPathNotFound));
  // Reached only once the host has made the directory, so a failed mkdir is not noted as a new
  // name.
  dos::NoteCreated(entry.parent, dos::HostBaseName(entry.path), parsed.parts.back(), dos::EntryKind::Dir);
  dos::ForgetListed(entry.parent, parsed.parts.back());
  return kDosOk;
}

uint16_t dos::RemoveDirNamed(std::string_view path, Names names) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Dir, parsed, names)) return Fail(error);
  if (parsed.parts.empty()) return Fail(kAccessDenied);
  const dos::Drive& drive = dos::State().drives[parsed.drive];
  // Compared with the parts as ChangeDir stored them, and only for the path's own drive.
  if (drive.cwd == parsed.parts) return Fail(kCurrentDirectory);
  if (drive.described.readOnly) return Fail(kWriteProtected);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(parsed, entry)) return Fail(error);
  if (!entry.exists) return Fail(kPathNotFound);
  // With other kinds of names, parts that differ from cwd can still lead to the same directory, so
  // the resolved host path is checked too.
  if (names != Names::Dos && dos::IsCurrentDir(drive, entry.path)) return Fail(kCurrentDirectory);
  // A directory gone since it was listed is not found, as a path.
  if (uint16_t error = dos::CheckListed(entry, parsed.parts.back()))
    return Fail(error == kFileNotFound ? kPathNotFound : error);
  // A link to a directory is refused here and does not reach rmdir.
  if (entry.kind != dos::EntryKind::Dir || entry.link) return Fail(kAccessDenied);
  dos::EntryInfo info;
  if (!dos::InfoOfPath(entry.path, entry.kind, info)) return Fail(kPathNotFound);
  if (FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
  // The host's rmdir refuses a directory that still has entries, so nothing is counted beforehand.
  if (hostcall::Rmdir(entry.path.c_str()) != 0) return Fail(dos::HostError(errno, dos::HostWork::Write, kPathNotFound));
  // The name goes from the parent's records first, then what is kept for the removed path itself
  // and below it.
  dos::NoteRemoved(entry.parent, dos::HostBaseName(entry.path));
  dos::ForgetListed(entry.parent, parsed.parts.back());
  dos::InvalidateDirectory(entry.path);
  dos::ForgetListedBelow(entry.path);
  return kDosOk;
}

uint16_t MakeDir(std::string_view path) { return dos::MakeDirNamed(path, dos::Names::Dos); }
uint16_t RemoveDir(std::string_view path) { return dos::RemoveDirNamed(path, dos::Names::Dos); }

uint16_t ChangeDir(std::string_view path) {
  dos::DosPath parsed;
  if (uint16_t error = dos::ParseDosPath(path, dos::PathUse::Dir, parsed)) return Fail(error);
  dos::Drive& drive = dos::State().drives[parsed.drive];
  std::string hostDir;
  if (uint16_t error = dos::ResolveDir(drive, parsed, parsed.parts.size(), hostDir)) return Fail(error);
  if (!dos::Enterable(hostDir)) return Fail(kAccessDenied);
  // Set only after the directory resolved and can be entered, so a failed change keeps the old
  // one.
  drive.cwd = parsed.parts;
  return kDosOk;
}

// Drive 0 is the current one and 3 gives index 2, C:. The error is returned without Fail, which
// GetCurrentDir adds itself.
uint16_t dos::CurrentDirOf(uint8_t drive, DosPath& cwd) {
  int index = drive == 0 ? State().current : drive - 1;
  const Drive* d = DriveAt(index);
  if (!d) return kInvalidDrive;
  cwd.drive = index;
  cwd.parts = d->cwd;
  return kDosOk;
}

uint16_t GetCurrentDir(uint8_t drive, std::string& out) {
  dos::DosPath path;
  if (uint16_t error = dos::CurrentDirOf(drive, path)) return Fail(error);
  out = path.Full();
  return kDosOk;
}

uint8_t GetCurrentDrive() { return uint8_t(dos::State().current); }

// Returns the number of the highest drive present but at least 5: with A: and C: it is 5, with H:
// as well it is 8.
uint8_t SetCurrentDrive(uint8_t drive) {
  if (dos::DriveAt(drive)) dos::State().current = drive;
  int last = 5;
  for (int i = 0; i < 26; ++i)
    if (dos::State().drives[i].present && i + 1 > last) last = i + 1;
  return uint8_t(last);
}

bool DriveReady(char letter) {
  letter = internal::UpperAscii(letter);
  const dos::Drive* d = dos::DriveAt(letter - 'A');
  struct stat st;
  return d && stat(d->root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace pc
