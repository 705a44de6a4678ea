#include "pc/dos/replace_file.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "pc/dos/attr.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/names.h"

namespace pc {

using dos::Fail;

namespace {

bool NamesDevice(const dos::DosPath& path) {
  if (path.parts.empty()) return false;
  std::string base = path.parts.back().substr(0, path.parts.back().find('.'));
  return base == "NUL" || base == "PRN" || base == "CON" || base == "AUX" || base == "EMMXXXX0" ||
         dos::IsReservedDeviceName(base);
}

}  // namespace

uint16_t ReplaceFile(std::string_view source, std::string_view target) {
  dos::DosPath from, to;
  if (uint16_t error = dos::ParseDosPath(source, dos::PathUse::File, from, dos::Names::Either)) return Fail(error);
  if (uint16_t error = dos::ParseDosPath(target, dos::PathUse::File, to, dos::Names::Either)) return Fail(error);
  if (from.drive != to.drive) return Fail(kNotSameDevice);
  if (from.parts.empty() || to.parts.empty() || NamesDevice(from) || NamesDevice(to)) return Fail(kAccessDenied);
  if (dos::State().drives[from.drive].described.readOnly) return Fail(kWriteProtected);

  dos::HostEntry in, out;
  if (uint16_t error = dos::ResolveEntry(from, in)) return Fail(error);
  if (!in.exists) return Fail(kFileNotFound);
  if (in.kind != dos::EntryKind::File || in.ambiguous) return Fail(kAccessDenied);
  if (uint16_t error = dos::ResolveEntry(to, out, dos::Purpose::Make)) return Fail(error);
  struct stat inSt, outSt;
  if (lstat(in.path.c_str(), &inSt) != 0) return Fail(kFileNotFound);
  if (!S_ISREG(inSt.st_mode) || dos::HostFileOpen(inSt.st_dev, inSt.st_ino)) return Fail(kAccessDenied);
  bool replacing = out.exists;
  mode_t before = inSt.st_mode & 07777, after = before;
  if (replacing) {
    if (out.kind != dos::EntryKind::File) return Fail(kAccessDenied);
    if (lstat(out.path.c_str(), &outSt) != 0) return Fail(kFileNotFound);
    if (!S_ISREG(outSt.st_mode)) return Fail(kAccessDenied);
    if (outSt.st_dev == inSt.st_dev && outSt.st_ino == inSt.st_ino) return kDosOk;  // one file already
    dos::EntryInfo info;
    if (!dos::InfoOfPath(out.path, out.kind, info)) return Fail(kFileNotFound);
    if (FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
    if (dos::HostFileOpen(outSt.st_dev, outSt.st_ino)) return Fail(kAccessDenied);
    if (outSt.st_dev != inSt.st_dev) return Fail(kNotSameDevice);
    // The old file's group and other bits were the user's choice; only the
    // owner's write bit is DOS's (read-only) and comes with the new file.
    after = outSt.st_mode & 07777;
    after = (before & S_IWUSR) ? (after | S_IWUSR) : (after & ~mode_t(0222));
    dos::NoteHostChange();
    if (after != before && chmod(in.path.c_str(), after) != 0) return Fail(kAccessDenied);
  }
  dos::NoteHostChange();
  if (rename(in.path.c_str(), out.path.c_str()) != 0) {
    int cause = errno;
    if (after != before) chmod(in.path.c_str(), before);
    return Fail(cause == EXDEV ? kNotSameDevice : cause == ENOENT ? kFileNotFound : kAccessDenied);
  }
  dos::NoteRemoved(in.parent, dos::HostBaseName(in.path));
  if (replacing) {
    // The name stays; what it shows (size, time, attributes) is new.
    dos::InvalidateDirectory(out.parent);
  } else {
    dos::NoteCreated(out.parent, dos::HostBaseName(out.path), to.parts.back(), dos::EntryKind::File);
  }
  return kDosOk;
}

uint16_t TakeHostPermissions(std::string_view model, std::string_view file) {
  dos::DosPath from, to;
  if (uint16_t error = dos::ParseDosPath(model, dos::PathUse::File, from, dos::Names::Either)) return Fail(error);
  if (uint16_t error = dos::ParseDosPath(file, dos::PathUse::File, to, dos::Names::Either)) return Fail(error);
  if (from.parts.empty() || to.parts.empty()) return Fail(kAccessDenied);
  dos::HostEntry a, b;
  if (uint16_t error = dos::ResolveEntry(from, a)) return Fail(error);
  if (uint16_t error = dos::ResolveEntry(to, b)) return Fail(error);
  if (!a.exists || !b.exists) return Fail(kFileNotFound);
  if (b.ambiguous) return Fail(kAccessDenied);
  struct stat aSt, bSt;
  if (lstat(a.path.c_str(), &aSt) != 0 || lstat(b.path.c_str(), &bSt) != 0) return Fail(kFileNotFound);
  if (!S_ISREG(aSt.st_mode) || !S_ISREG(bSt.st_mode)) return Fail(kAccessDenied);
  mode_t before = bSt.st_mode & 07777;
  mode_t after = aSt.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
  after = (before & S_IWUSR) ? (after | S_IWUSR) : (after & ~mode_t(0222));
  if (after == before) return kDosOk;
  dos::NoteHostChange();
  if (chmod(b.path.c_str(), after) != 0) return Fail(kAccessDenied);
  return kDosOk;
}

}  // namespace pc
