#include "pc/dos/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <cerrno>

#include "pc/dos/errors.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/host_error.h"

namespace pc {

uint16_t GetHostFileId(std::string_view name, HostFileId& id) {
  id = {};
  dos::DosPath path;
  // A root (C:\) or a directory written with its backslash has no last part
  // of a file name.
  bool dirForm = !name.empty() && (name.back() == '\\' || name.back() == '/' || name.back() == ':');
  if (uint16_t error =
          dos::ParseDosPath(name, dirForm ? dos::PathUse::Dir : dos::PathUse::File, path, dos::Names::Either))
    return dos::Fail(error);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return dos::Fail(error);
  if (!entry.exists) return dos::Fail(kFileNotFound);
  struct statx sx {};
  // A link that leads off the drive is an entry of its own, not what it names.
  int flags = entry.kind == dos::EntryKind::Special ? AT_SYMLINK_NOFOLLOW : 0;
  if (statx(AT_FDCWD, entry.path.c_str(), flags, STATX_INO | STATX_BTIME, &sx) != 0) return dos::Fail(kFileNotFound);
  id.device = uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  id.inode = uint64_t(sx.stx_ino);
  id.born = dos::BornNs(sx);
  return kDosOk;
}

uint16_t GetHostFileState(uint16_t handle, HostFileState& state) {
  state = {};
  if (dos::TakeOpenState(handle, state)) return kDosOk;
  const dos::OpenFile* f = dos::Get(handle);
  if (!f) return dos::Fail(kInvalidHandle);
  if (f->fd < 0) return dos::Fail(kAccessDenied);
  struct stat st;
  if (fstat(f->fd, &st) != 0) return dos::Fail(dos::HostError(errno, dos::HostWork::Read));
  state.size = uint64_t(st.st_size);
  state.changedNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  state.modifiedSec = int64_t(st.st_mtim.tv_sec);
  return kDosOk;
}

}  // namespace pc
