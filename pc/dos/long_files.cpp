/*
 * The open turns one request into either an open of what is there or a create, and tells the
 * caller which of them happened. It checks the mode and action first, leaves devices and the root
 * to the plain open, and then lets the action decide how strictly the name is matched before it
 * acts. The query works from the handle alone: it asks the host about the open descriptor, so a
 * rename since the open does not change which file it describes.
 */
#include "pc/dos/long_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/long_find.h"
#include "pc/internal/dos/handles.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/named_services.h"

namespace pc {

using dos::Fail;

namespace {

// clang-format off
// The mode bits 716Ch knows: access, sharing, no-inherit, and the hints.
constexpr uint16_t kKnownMode = 0x0007 | 0x0070 | kOpenNoInherit | kOpenNoBuffering | kOpenNoCompress |
                                kOpenAliasHint | kOpenNoCriticalError | kOpenCommit;
// clang-format on

bool ValidAction(uint16_t action) {
  // The two "there" actions exclude each other, so 0x0003 is refused, as are 0 and any unknown
  // bit. Each may be joined with create, which gives 0x0011 and 0x0012.
  switch (action) {
    case kActionOpen:
    case kActionTruncate:
    case kActionCreate:
    case kActionCreate | kActionOpen:
    case kActionCreate | kActionTruncate: return true;
    default: return false;
  }
}

uint64_t Ticks(const statx_timestamp& t) { return FileTimeOf(t.tv_sec, t.tv_nsec); }

}  // namespace

uint16_t LongOpenFile(std::string_view name, uint16_t mode, uint8_t attr, uint16_t action, uint16_t& handle,
                      uint16_t& taken) {
  // Set before any check, so that a refused call reports no action taken.
  taken = 0;
  uint8_t access = mode & 0x07;
  // Access 4 is folded into plain reading before the range test below, which would otherwise
  // refuse it as greater than read-write.
  if (access == kOpenReadNoAccessTime) access = kOpenRead;
  const uint8_t share = mode & 0x70;
  // The mask catches unknown bits such as 0x0800. Values made of known bits but out of range need
  // the two comparisons: access 3, or sharing 0x50, passes the mask and is refused by them.
  if ((mode & ~kKnownMode) || access > kOpenReadWrite || share > kShareDenyNone) return Fail(kInvalidAccessCode);
  if (!ValidAction(action)) return Fail(kInvalidFunction);
  dos::OpenHow how{dos::Names::Long, access, share, (mode & kOpenCommit) ? O_DSYNC : 0};
  const uint8_t openMode = uint8_t(access | share);

  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Long)) return Fail(error);
  // Devices, and the root that is no file, are the open's own answer.
  if (path.parts.empty() || dos::NamesDevice(path.parts.back())) {
    if (uint16_t error = dos::OpenNamed(name, openMode, handle, how)) return error;
    taken = kOpened;
    return kDosOk;
  }
  const bool makes = action & (kActionTruncate | kActionCreate);
  dos::HostEntry entry;
  // With Make, a file whose name differs only in case counts as not there, so a create makes a
  // second file and leaves the first alone. A plain open uses Look and accepts such a name.
  if (uint16_t error = dos::ResolveEntry(path, entry, makes ? dos::Purpose::Make : dos::Purpose::Look))
    return Fail(error);
  uint16_t error = kDosOk;
  if (entry.exists) {
    if (action == kActionCreate) return Fail(kFileExists);
    const bool truncates = action & kActionTruncate;
    error = truncates ? dos::Create(name, attr, false, handle, how) : dos::OpenNamed(name, openMode, handle, how);
    taken = truncates ? kTruncated : kOpened;
  } else {
    if (!(action & kActionCreate)) return Fail(kFileNotFound);
    error = dos::Create(name, attr, true, handle, how);
    taken = kCreated;
  }
  // The action was noted before its outcome was known, so a failure takes it back.
  if (error) taken = 0;
  return error;
}

uint16_t GetFileInfoByHandle(uint16_t handle, FileInfoByHandle& out) {
  const dos::OpenFile* f = dos::Get(handle);
  if (!f) return Fail(kInvalidHandle);
  // A device has no host file to describe, so it is refused before the descriptor is used.
  if (f->device != dos::Device::None || f->fd < 0) return Fail(kInvalidFunction);
  struct statx sx;
  unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  if (statx(f->fd, "", AT_EMPTY_PATH, mask, &sx) != 0) return Fail(kAccessDenied);
  // The attribute of the file itself, whatever names it has now.
  std::optional<uint32_t> xattr;
  uint8_t buf[256];
  ssize_t n = fgetxattr(f->fd, "user.DOSATTRIB", buf, sizeof buf);
  // When the attribute is missing, or too long for the buffer, the call returns -1 and xattr stays
  // empty. The DOS attribute then rests on the mode and the dot name.
  if (n > 0) xattr = dos::ParseDosAttrib(buf, size_t(n));
  const size_t slash = f->hostPath.rfind('/');
  // A last part that begins with a dot, such as ".profile" in "/home/.profile", is passed on as a
  // dot name. The length test keeps a path ending in a slash from being read past its last
  // character.
  const bool dotName = slash != std::string::npos && slash + 1 < f->hostPath.size() && f->hostPath[slash + 1] == '.';
  out.attr = dos::DosAttrOf(dos::EntryKind::File, sx.stx_mode, dotName, xattr);
  out.written = Ticks(sx.stx_mtime);
  // The host says in stx_mask which times it really filled in; a time without its bit must not be
  // read, so the write time stands in.
  out.created = (sx.stx_mask & STATX_BTIME) ? Ticks(sx.stx_btime) : out.written;
  out.accessed = (sx.stx_mask & STATX_ATIME) ? Ticks(sx.stx_atime) : out.written;
  out.volumeSerial = uint32_t(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  out.size = sx.stx_size;
  out.links = sx.stx_nlink;
  out.fileIndex = sx.stx_ino;
  return kDosOk;
}

}  // namespace pc
