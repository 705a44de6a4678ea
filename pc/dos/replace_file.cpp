#include "pc/dos/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "pc/dos/attr.h"
#include "pc/dos/device_names.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/dir_map.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/names.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/machine/host_calls.h"

namespace pc {

using dos::Fail;
using hostcall::Kind;

namespace {

uint16_t WriteError(int error) { return dos::HostError(error, dos::HostWork::Write); }

// Which file a host path holds now (not following a link); false when none.
bool IdAt(const std::string& path, HostFileId& id) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  id = {.device = makedev(sx.stx_dev_major, sx.stx_dev_minor), .inode = sx.stx_ino, .born = dos::BornNs(sx)};
  return true;
}

// The one the user agreed to: the same inode, and where the host keeps
// birth times the same birth, since an inode number is soon given again.
bool IsAgreed(const HostFileId& now, const HostFileId& agreed) {
  return now.device == agreed.device && now.inode == agreed.inode &&
         (now.born == 0 || agreed.born == 0 || now.born == agreed.born);
}

// fdatasync of a file by its host name.
uint16_t SyncData(const std::string& path) {
  int fd = hostcall::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return WriteError(errno);
  int rc = hostcall::DataSync(fd);
  int cause = errno;
  close(fd);
  // A file system that keeps nothing to sync has nothing to report.
  if (rc != 0 && cause != EINVAL && cause != EROFS) return WriteError(cause);
  return kDosOk;
}

// A second link to `file` under a temporary name of the pattern in `dir`,
// so that a kill leaves nothing the next sweep does not remove.
bool SpareLink(const std::string& file, const std::string& dir, std::string& spare) {
  static std::minstd_rand draw(std::random_device{}());
  for (int i = 0; i < 16; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "~kv%05x.$$$", unsigned(draw() & 0xFFFFF));
    spare = dir + "/" + name;
    if (hostcall::Link(file.c_str(), spare.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool Refused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The flock of a directory that keeps other programs' sweeps out of it
// while a file of the pattern may hold what is not ours (see temp_files.h).
struct DirectoryShare {
  int fd = -1;
  explicit DirectoryShare(const std::string& dir) {
    fd = hostcall::Open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) flock(fd, LOCK_SH);
  }
  ~DirectoryShare() {
    if (fd >= 0) close(fd);
  }
};

// The switch of two existing files: `in`, the new one, takes `out`'s name
// and what stood there is kept (`keep`) or removed. Returns 0, or the error
// with everything where it was. `leftover`: the old file could not be
// removed and stands under a temporary name in `out`'s directory.
// `sourceStays`: 0, or the error that kept `in`'s own name from going (the
// new file is in place all the same).
uint16_t Exchange(const dos::HostEntry& in, const dos::HostEntry& out, const ReplaceHow& how, const std::string& keep,
                  bool& leftover, uint16_t& sourceStays) {
  leftover = false;
  sourceStays = kDosOk;
  DirectoryShare share(out.parent);
  // A file under a name of the user's own (a move) must never have the old
  // file under that name: the exchange is made with a second link of it
  // under a temporary name beside the target, and its own name goes last.
  // Where the host makes no second links, the file itself is exchanged.
  std::string from = in.path;
  if (!dos::IsTempHostName(dos::HostBaseName(in.path))) {
    std::string spare;
    if (SpareLink(in.path, out.parent, spare)) {
      from = spare;
    } else if (errno != EPERM && errno != EMLINK && !Refused(errno)) {
      return WriteError(errno);
    }
  }
  const bool linked = from != in.path;
  auto fail = [&](uint16_t error) {
    if (linked) hostcall::Unlink(from.c_str());
    return error;
  };
  auto done = [&] {
    if (linked && hostcall::Unlink(in.path.c_str()) != 0) sourceStays = WriteError(errno);
    return kDosOk;
  };
  if (hostcall::Rename(from.c_str(), out.path.c_str(), RENAME_EXCHANGE) != 0) {
    if (!Refused(errno)) return fail(WriteError(errno));
    // A file system without the exchange: the agreed file is looked at once
    // more just before the one rename over it (a host change in between
    // is not seen), and the old file is kept through a second link.
    HostFileId now;
    if (how.agreed && (!IdAt(out.path, now) || !IsAgreed(now, *how.agreed))) return fail(kEntryChanged);
    if (!keep.empty()) {
      std::string spare;
      uint16_t kept = kDosOk;
      if (!SpareLink(out.path, out.parent, spare)) {
        kept = WriteError(errno);
      } else if (hostcall::Rename(spare.c_str(), keep.c_str()) != 0) {
        kept = WriteError(errno);
        hostcall::Unlink(spare.c_str());
      }
      if (how.oldNotKept) *how.oldNotKept = kept;
    }
    if (hostcall::Rename(from.c_str(), out.path.c_str()) != 0) return fail(WriteError(errno));
    return done();
  }
  // The name holds the new file now; what was there stands under the new
  // file's temporary name. Only the agreed file may stay swapped out.
  HostFileId old;
  bool known = IdAt(from, old);
  if (how.agreed && (!known || !IsAgreed(old, *how.agreed))) {
    // Another program put that file there after it was looked at: it goes
    // back under its name. (A kill between the two exchanges leaves it
    // under the temporary name, where the next sweep would take it for a
    // leftover: the window is the time of this look.)
    hostcall::Rename(from.c_str(), out.path.c_str(), RENAME_EXCHANGE);
    return fail(kEntryChanged);
  }
  if (!keep.empty()) {
    uint16_t kept = kDosOk;
    if (hostcall::Rename(from.c_str(), keep.c_str()) != 0) kept = WriteError(errno);
    if (how.oldNotKept) *how.oldNotKept = kept;
    if (kept == kDosOk) return done();
  }
  // Left behind only by a kill or a failure: it has a temporary name, and
  // the next sweep of the directory removes it (a moved file exchanged
  // itself, where the host makes no second links: its own name).
  leftover = hostcall::Unlink(from.c_str()) != 0;
  if (leftover && !linked && !dos::IsTempHostName(dos::HostBaseName(in.path))) sourceStays = WriteError(errno);
  return done();
}

}  // namespace

uint16_t ReplaceFile(std::string_view source, std::string_view target, const ReplaceHow& how) {
  if (how.oldNotKept) *how.oldNotKept = kDosOk;
  if (how.sourceNotRemoved) *how.sourceNotRemoved = kDosOk;
  dos::DosPath from, to, bak;
  if (uint16_t error = dos::ParseDosPath(source, dos::PathUse::File, from, dos::Names::Either)) return Fail(error);
  const dos::Names targetNames = how.exactTarget ? dos::Names::Long : dos::Names::Either;
  if (uint16_t error = dos::ParseDosPath(target, dos::PathUse::File, to, targetNames)) return Fail(error);
  if (from.drive != to.drive) return Fail(kNotSameDevice);
  if (from.parts.empty() || to.parts.empty() || IsDosDeviceName(from.parts.back()) || IsDosDeviceName(to.parts.back()))
    return Fail(kAccessDenied);
  if (dos::State().drives[from.drive].described.readOnly) return Fail(kWriteProtected);

  dos::HostEntry in, out, keep;
  if (uint16_t error = dos::ResolveEntry(from, in)) return Fail(error);
  if (!in.exists) return Fail(kFileNotFound);
  if (in.kind != dos::EntryKind::File || in.ambiguous) return Fail(kAccessDenied);
  // A source the pane listed is moved only while it is that file.
  if (uint16_t error = dos::CheckListed(in, from.parts.back())) return Fail(error);
  // Where no file was agreed to be replaced, the rename makes only a new
  // name and refuses one taken meanwhile itself: nothing to look at first.
  const bool onlyNew = how.exactTarget && how.agreed && *how.agreed == kNoHostFile && how.keepOldAs.empty();
  if (uint16_t error = dos::ResolveEntry(to, out, onlyNew ? dos::Purpose::MakeNew : dos::Purpose::Make))
    return Fail(error);
  struct stat inSt, outSt;
  if (lstat(in.path.c_str(), &inSt) != 0) return Fail(kFileNotFound);
  if (!S_ISREG(inSt.st_mode) || dos::HostFileOpen(inSt.st_dev, inSt.st_ino)) return Fail(kAccessDenied);
  bool replacing = out.exists;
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
    HostFileId now;
    if (how.agreed && (!IdAt(out.path, now) || !IsAgreed(now, *how.agreed))) return Fail(kEntryChanged);
  }
  // The old file's new name: beside it, over any file but a directory, a
  // read-only file or one in use (as DOS would delete it).
  if (replacing && !how.keepOldAs.empty()) {
    if (uint16_t error = dos::ParseDosPath(how.keepOldAs, dos::PathUse::File, bak, targetNames)) return Fail(error);
    if (bak.drive != to.drive || bak.parts.empty() || IsDosDeviceName(bak.parts.back())) return Fail(kAccessDenied);
    if (uint16_t error = dos::ResolveEntry(bak, keep, dos::Purpose::Make)) return Fail(error);
    if (keep.parent != out.parent) return Fail(kAccessDenied);
    if (keep.exists) {
      struct stat st;
      dos::EntryInfo info;
      if (keep.kind != dos::EntryKind::File || lstat(keep.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
          !dos::InfoOfPath(keep.path, keep.kind, info) || FileAttr(info.attr).ReadOnly() ||
          dos::HostFileOpen(st.st_dev, st.st_ino))
        return Fail(kAccessDenied);
      if (st.st_ino == outSt.st_ino && st.st_dev == outSt.st_dev) keep = {};  // the name itself: nothing to keep
    }
  }

  mode_t before = inSt.st_mode & 07777, after = before;
  if (replacing) {
    // The old file's group and other bits were the user's choice; only the
    // owner's write bit is DOS's (read-only) and comes with the new file.
    after = outSt.st_mode & 07777;
    after = (before & S_IWUSR) ? (after | S_IWUSR) : (after & ~mode_t(0222));
    dos::NoteHostChange();
    if (after != before && hostcall::Chmod(in.path.c_str(), after) != 0) return Fail(WriteError(errno));
  }
  auto undo = [&](uint16_t error) {
    if (after != before) hostcall::Chmod(in.path.c_str(), before);
    return Fail(error);
  };
  if (how.sync == ReplaceHow::Sync::Always || (how.sync == ReplaceHow::Sync::WhenReplacing && replacing))
    if (uint16_t error = SyncData(in.path)) return undo(error);

  dos::NoteHostChange();
  bool leftover = false;
  uint16_t notKept = kDosOk, sourceStays = kDosOk;
  if (!replacing) {
    // Made new: a file that took the name meanwhile is not replaced.
    if (hostcall::Rename(in.path.c_str(), out.path.c_str(), RENAME_NOREPLACE) != 0) {
      int cause = errno;
      if (cause == EEXIST) return undo(kEntryChanged);
      if (!Refused(cause)) return undo(WriteError(cause));
      // Without the flag: a second link is made only where no name is.
      if (hostcall::Link(in.path.c_str(), out.path.c_str()) != 0)
        return undo(errno == EEXIST ? kEntryChanged : WriteError(errno));
      hostcall::Unlink(in.path.c_str());
    }
  } else if (!how.agreed && keep.path.empty()) {
    if (hostcall::Rename(in.path.c_str(), out.path.c_str()) != 0) return undo(WriteError(errno));
  } else {
    // What became of the old file is needed below, asked for or not.
    ReplaceHow told = how;
    told.oldNotKept = &notKept;
    if (uint16_t error = Exchange(in, out, told, keep.path, leftover, sourceStays)) return undo(error);
    if (how.oldNotKept) *how.oldNotKept = notKept;
    if (how.sourceNotRemoved) *how.sourceNotRemoved = sourceStays;
  }
  dos::DisownTemp(inSt.st_dev, inSt.st_ino);
  dos::ForgetListed(in.parent, from.parts.back());
  dos::ForgetListed(out.parent, to.parts.back());
  // The names the directories show follow: the source's is gone (unless
  // the old file stayed under it), a new target's or backup's is there, a
  // replaced one stays as it was, only what it shows (size, time,
  // attributes) is new. A thousand files copied over old ones in one
  // directory do not read it a thousand times.
  // (A moved file's old file is left in the target's directory, a
  // temporary file's under its own name.)
  const bool moved = !dos::IsTempHostName(dos::HostBaseName(in.path));
  if (sourceStays != kDosOk || (leftover && !moved)) {
    dos::InvalidateDirectory(in.parent);
  } else {
    dos::NoteRemoved(in.parent, dos::HostBaseName(in.path));
  }
  if (leftover && moved) dos::InvalidateDirectory(out.parent);
  if (!replacing) {
    dos::NoteCreated(out.parent, dos::HostBaseName(out.path), to.parts.back(), dos::EntryKind::File);
  } else if (out.parent != in.parent) {
    dos::InvalidateDirectory(out.parent);
  }
  if (!keep.path.empty()) {
    dos::ForgetListed(keep.parent, bak.parts.back());
    if (!keep.exists && notKept == kDosOk)
      dos::NoteCreated(keep.parent, dos::HostBaseName(keep.path), bak.parts.back(), dos::EntryKind::File);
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
  if (hostcall::Chmod(b.path.c_str(), after) != 0) return Fail(WriteError(errno));
  return kDosOk;
}

uint16_t TakeHostPermissions(uint16_t modelHandle, uint16_t fileHandle) {
  const dos::OpenFile* a = dos::Get(modelHandle);
  dos::OpenFile* b = dos::Get(fileHandle);
  if (!a || !b) return Fail(kInvalidHandle);
  if (a->fd < 0 || b->fd < 0 || !S_ISREG(a->mode) || !S_ISREG(b->mode)) return Fail(kAccessDenied);
  mode_t before = b->mode & 07777;
  mode_t after = a->mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
  after = (before & S_IWUSR) ? (after | S_IWUSR) : (after & ~mode_t(0222));
  if (after == before) return kDosOk;
  dos::NoteHostChange();
  if (hostcall::ChmodFd(b->fd, after) != 0) return Fail(WriteError(errno));
  b->mode = (b->mode & ~mode_t(07777)) | after;
  return kDosOk;
}

namespace {

// fsync of a directory, or syncfs of its file system.
uint16_t SyncDirectoryOf(std::string_view name, bool wholeFileSystem) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Either)) return Fail(error);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!wholeFileSystem && !entry.exists) return Fail(kFileNotFound);
  const std::string dir = entry.parent.empty() ? dos::State().drives[path.drive].root : entry.parent;
  int fd = hostcall::Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(dos::HostError(errno, dos::HostWork::Read, kPathNotFound));
  int rc = wholeFileSystem ? hostcall::FileSystemSync(fd) : hostcall::FileSync(fd);
  int cause = errno;
  close(fd);
  if (rc != 0 && cause != EINVAL && cause != EROFS) return Fail(WriteError(cause));
  return kDosOk;
}

}  // namespace

uint16_t CommitName(std::string_view name) { return SyncDirectoryOf(name, false); }

uint16_t CommitFileSystem(std::string_view name) { return SyncDirectoryOf(name, true); }

bool DiscardTempFile(std::string_view name) {
  const uint16_t pending = PeekDosError();
  dos::DosPath path;
  dos::HostEntry entry;
  struct stat st;
  bool gone = false;
  if (dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Either) == 0 && !path.parts.empty() &&
      dos::ResolveEntry(path, entry) == 0 && entry.exists && lstat(entry.path.c_str(), &st) == 0 &&
      dos::OwnsTemp(st.st_dev, st.st_ino) && !dos::HostFileOpen(st.st_dev, st.st_ino)) {
    dos::NoteHostChange();
    if (hostcall::Unlink(entry.path.c_str()) == 0) {
      dos::DisownTemp(st.st_dev, st.st_ino);
      dos::NoteRemoved(entry.parent, dos::HostBaseName(entry.path));
      dos::ForgetListed(entry.parent, path.parts.back());
      gone = true;
    }
  }
  SetDosError(pending);
  return gone;
}

}  // namespace pc
