// Operations on names: delete, rename, attributes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/attr.h"
#include "pc/dos/device_names.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/named_services.h"
#include "pc/internal/dos/names.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/host_calls.h"

namespace pc {

using dos::Fail;

namespace {

// Compares device and inode instead of the path, so a file opened under another name or through a
// link counts as open. A path that cannot be looked up gives false, and the host call that follows
// reports the error.
bool OpenHere(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && dos::HostFileOpen(st.st_dev, st.st_ino);
}

// True when `inner` is `outer` or lies below it.
bool Within(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  // Compares whole parts, so {"AB"} is not within {"A"} while {"A", "B"} is. An empty outer, the
  // root, contains everything.
  if (inner.size() < outer.size()) return false;
  for (size_t i = 0; i < outer.size(); ++i)
    if (inner[i] != outer[i]) return false;
  return true;
}

}  // namespace

// All refusals come before Unlink, and the cached listings are changed only after it succeeded, so
// a failed delete leaves both the host and the caches as they were.
uint16_t dos::DeleteNamed(std::string_view name, Names names) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, names)) return Fail(error);
  if (path.parts.empty() || IsDosDeviceName(path.parts.back())) return Fail(kAccessDenied);
  // Tested before the name is looked up: on a write-protected drive even a missing file gives this
  // error. SetAttrNamed looks for the file first.
  if (dos::State().drives[path.drive].described.readOnly) return Fail(kWriteProtected);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return Fail(error);
  if (entry.kind == dos::EntryKind::Special) {
    // A link leading off the drive may go (the link, never what it names);
    // device nodes and the like are not the PC's to remove.
    struct stat st;
    // lstat looks at the link itself; stat would follow it and judge whatever it leads to.
    if (lstat(entry.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Fail(kAccessDenied);
  } else {
    if (entry.kind != dos::EntryKind::File) return Fail(kAccessDenied);
    dos::EntryInfo info;
    if (!dos::InfoOfPath(entry.path, entry.kind, info)) return Fail(kFileNotFound);
    // The host would remove a read-only file, or one still open, because unlinking depends on the
    // directory's permissions. Both DOS refusals therefore have to be made here.
    if (FileAttr(info.attr).ReadOnly()) return Fail(kAccessDenied);
    if (OpenHere(entry.path)) return Fail(kAccessDenied);
  }
  struct stat gone;
  // Device and inode must be read before the name is gone. The lookup is skipped while no
  // temporary file is owned.
  const bool temp = dos::AnyTempOwned() && lstat(entry.path.c_str(), &gone) == 0;
  if (hostcall::Unlink(entry.path.c_str()) != 0) return Fail(dos::HostError(errno, dos::HostWork::Write));
  if (temp) dos::DisownTemp(gone.st_dev, gone.st_ino);
  dos::NoteRemoved(entry.parent, dos::HostBaseName(entry.path));
  dos::ForgetListed(entry.parent, path.parts.back());
  return kDosOk;
}

// Both names are parsed and resolved before the host is touched. The source must exist and the
// target must not, and only a successful rename changes the cached listings.
uint16_t RenameFile(std::string_view oldName, std::string_view newName) {
  dos::DosPath from, to;
  if (uint16_t error = dos::ParseDosPath(oldName, dos::PathUse::File, from)) return Fail(error);
  if (newName.size() >= 2 && newName[1] == ':') {
    // Compares a written drive letter before the rest of the new name is parsed, so another drive
    // is reported as such even if the path on it is bad.
    char letter = internal::UpperAscii(newName[0]);
    if (letter != char('A' + from.drive)) return Fail(kNotSameDevice);
  }
  if (uint16_t error = dos::ParseDosPath(newName, dos::PathUse::File, to)) {
    // A name DOS forbids in the new name is "access denied" for a rename.
    return Fail(error == kPathNotFound ? kAccessDenied : error);
  }
  // Compares the drives as parsed, which also covers a new name without a drive letter.
  if (to.drive != from.drive) return Fail(kNotSameDevice);
  if (from.parts.empty() || to.parts.empty() || IsDosDeviceName(from.parts.back()) || IsDosDeviceName(to.parts.back()))
    return Fail(kAccessDenied);
  if (dos::State().drives[from.drive].described.readOnly) return Fail(kWriteProtected);
  dos::HostEntry source, target;
  if (uint16_t error = dos::ResolveEntry(from, source)) return Fail(error);
  if (!source.exists) return Fail(kFileNotFound);
  if (uint16_t error = dos::CheckListed(source, from.parts.back())) return Fail(error);
  if (uint16_t error = dos::ResolveEntry(to, target)) return Fail(error);
  if (target.exists) return Fail(kAccessDenied);
  if (source.kind == dos::EntryKind::Dir) {
    // DOS renames a directory in place only, and never one in use.
    if (source.parent != target.parent) return Fail(kAccessDenied);
    // Refuses when the drive's current directory is the one being renamed or lies below it: with
    // A\B current, A cannot be renamed.
    if (Within(dos::State().drives[from.drive].cwd, from.parts)) return Fail(kAccessDenied);
  } else if (source.kind == dos::EntryKind::File && OpenHere(source.path)) {
    return Fail(kAccessDenied);
  }
  struct stat moved;
  const bool temp = dos::AnyTempOwned() && lstat(source.path.c_str(), &moved) == 0;
  // The target was found missing above, but another process may create it in between.
  // RENAME_NOREPLACE makes the host refuse then instead of overwriting it.
  if (hostcall::Rename(source.path.c_str(), target.path.c_str(), RENAME_NOREPLACE) != 0)
    return Fail(dos::HostError(errno, dos::HostWork::Write));
  // A temporary file of the PC under a name of its own is the user's now.
  if (temp) dos::DisownTemp(moved.st_dev, moved.st_ino);
  dos::NoteRemoved(source.parent, dos::HostBaseName(source.path));
  dos::ForgetListed(source.parent, from.parts.back());
  dos::ForgetListed(target.parent, to.parts.back());
  // NoteCreated is given a name and a kind but not that the entry is a link, so for a link the
  // directory's mapping is dropped and read again.
  if (source.link) {
    dos::InvalidateDirectory(target.parent);
  } else {
    dos::NoteCreated(target.parent, dos::HostBaseName(target.path), to.parts.back(), source.kind);
  }
  if (source.kind == dos::EntryKind::Dir) {
    // What was cached for the directory, and for everything below it, is filed under its old host
    // path, which no longer exists.
    dos::InvalidateDirectory(source.path);
    dos::ForgetListedBelow(source.path);
  }
  return kDosOk;
}

// The caller's attr is written only on success.
uint16_t dos::GetAttrNamed(std::string_view name, Names names, uint8_t& attr) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, names)) return Fail(error);
  if (path.parts.empty()) return Fail(kPathNotFound);  // the root has no entry
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  dos::EntryInfo info;
  if (!dos::InfoOfPath(entry.path, entry.kind, info)) return Fail(kFileNotFound);
  attr = info.attr;
  return kDosOk;
}

// One DOS attribute byte lives in two places: read-only is the host's write permission, while
// hidden, system and archive are stored in an extended attribute. The stored part is written first
// and the permissions last.
uint16_t dos::SetAttrNamed(std::string_view name, Names names, uint8_t attr) {
  constexpr uint8_t kKept = FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive;
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, names)) return Fail(error);
  if (path.parts.empty()) return Fail(kPathNotFound);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return Fail(error);
  if (entry.kind == dos::EntryKind::Special) return Fail(kAccessDenied);
  // The directory bit is accepted on a directory, so that an attribute read from it can be set
  // again, but it is not stored. On a file 0x10 is refused.
  uint8_t allowed = FileAttr::kReadOnly | kKept | (entry.kind == dos::EntryKind::Dir ? FileAttr::kDirectory : 0);
  if (attr & ~allowed) return Fail(kAccessDenied);
  if (dos::State().drives[path.drive].described.readOnly) return Fail(kWriteProtected);
  struct stat st;
  if (stat(entry.path.c_str(), &st) != 0) return Fail(kFileNotFound);

  std::optional<uint32_t> stored = dos::ReadDosAttrib(entry.path);
  // Without a stored attribute a file shows archive and a directory nothing. Setting just that
  // again writes no attribute.
  uint8_t shown =
      stored ? uint8_t(*stored & kKept) : (entry.kind == dos::EntryKind::File ? FileAttr::kArchive : uint8_t(0));
  uint8_t wanted = attr & kKept;
  bool readOnly = attr & FileAttr::kReadOnly;
  mode_t mode = st.st_mode & 07777;
  // Read-only takes away all three write permissions, and clearing it gives back only the owner's:
  // 0664 becomes 0444, then 0644.
  mode_t target = readOnly ? mode & 07555 : mode | S_IWUSR;
  dos::NoteHostChange();
  // All or nothing: a step that fails puts back what the steps before it
  // changed, so the file keeps the attributes it had.
  const mode_t before = mode;
  auto chmodTo = [&entry](mode_t to) { return hostcall::Chmod(entry.path.c_str(), to) == 0; };
  bool wroteAttr = false;
  if (wanted != shown) {
    // The kernel takes a user attribute only on a file its owner may write:
    // a read-only file gets its write permission for the moment of it. If
    // the host cannot keep the attribute, nothing changes.
    bool opened = !(mode & S_IWUSR);
    if (opened && !chmodTo(mode | S_IWUSR)) return Fail(dos::HostError(errno, dos::HostWork::Write));
    if (!dos::WriteDosAttrib(entry.path, wanted)) {
      // Saved at once, because the chmod that restores the permissions may overwrite errno.
      int cause = errno;
      if (opened) hostcall::Chmod(entry.path.c_str(), mode);
      return Fail(dos::HostError(cause, dos::HostWork::Write));
    }
    wroteAttr = true;
    // Records the write permission lent above, so that the comparison below takes it away again. A
    // 0444 file that stays read-only has mode 0644 here and target 0444, and is changed back; if
    // read-only is being cleared, the mode is already right.
    if (opened) mode |= S_IWUSR;
  }
  if (target != mode && !chmodTo(target)) {
    int cause = errno;
    // What DOS showed before: a file without the attribute showed archive.
    if (wroteAttr) dos::WriteDosAttrib(entry.path, shown);
    // They differ only when write permission was lent above.
    if (mode != before) hostcall::Chmod(entry.path.c_str(), before);
    return Fail(dos::HostError(cause, dos::HostWork::Write));
  }
  return kDosOk;
}

// Answers false only when the host says it does not support such attributes. A file that merely
// has none yet counts as keeping them, and so does a name that cannot be resolved.
bool KeepsDosAttributes(std::string_view name) {
  const uint16_t pending = PeekDosError();
  dos::DosPath path;
  dos::HostEntry entry;
  bool keeps = true;
  if (dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Either) == kDosOk && !path.parts.empty() &&
      dos::ResolveEntry(path, entry) == kDosOk && entry.exists) {
    char value[64];
    keeps = getxattr(entry.path.c_str(), "user.DOSATTRIB", value, sizeof value) >= 0 ||
            (errno != ENOTSUP && errno != EOPNOTSUPP);
  }
  // The lookup may have set an error of its own; the caller's pending one is put back, so asking
  // leaves no trace.
  SetDosError(pending);
  return keeps;
}

uint16_t DeleteFile(std::string_view name) { return dos::DeleteNamed(name, dos::Names::Dos); }
uint16_t GetFileAttr(std::string_view name, uint8_t& attr) { return dos::GetAttrNamed(name, dos::Names::Dos, attr); }
uint16_t SetFileAttr(std::string_view name, uint8_t attr) { return dos::SetAttrNamed(name, dos::Names::Dos, attr); }

}  // namespace pc
