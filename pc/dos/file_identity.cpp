#include "pc/dos/file_identity.h"

#include <sys/stat.h>

#include "pc/internal/dos/dos_path.h"
#include "pc/dos/errors.h"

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
  struct stat st;
  // A link that leads off the drive is an entry of its own, not what it names.
  int rc = entry.kind == dos::EntryKind::Special ? lstat(entry.path.c_str(), &st) : stat(entry.path.c_str(), &st);
  if (rc != 0) return dos::Fail(kFileNotFound);
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  return kDosOk;
}

}  // namespace pc
