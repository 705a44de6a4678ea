/*
 * Turns what the host knows of an entry, its statx result and its user.DOSATTRIB extended
 * attribute, into the DOS attribute byte, size and time. FetchFacts gathers the raw facts and
 * InfoFromFacts converts them, so the host calls can be made apart from the conversion;
 * InfoOfEntry does both in one go. FetchWalkInfo is the cheaper way for tree walks and asks the
 * host only for what the walk needs. The other entry points start from a path or an open
 * descriptor. DosAttrOf decides the attribute byte for all of them except the dot entries, which
 * DotInfo gives a fixed one.
 */
#include "pc/internal/dos/host_attr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dos/attr.h"
#include "pc/dos/dostime.h"
#include "pc/dos/sizes.h"
#include "pc/internal/dos/dir_calls.h"
#include "pc/internal/dos/fetch_pool.h"
#include "pc/machine/host_calls.h"

namespace pc::dos {

namespace {

constexpr const char* kDosAttribName = "user.DOSATTRIB";

// Reads hex digits with or without 0x, so "26" is 26h, and stops at the first other character.
// Eight digits of 4 bits fill the 32-bit value, so the shift cannot lose any. With no digit at
// all, as in "zz" or a bare "0x", there is no value, which is not the same as 0.
std::optional<uint32_t> ParseHex(const uint8_t* data, size_t size) {
  size_t i = 0;
  if (size >= 2 && data[0] == '0' && (data[1] == 'x' || data[1] == 'X')) i = 2;
  uint32_t value = 0;
  size_t digits = 0;
  for (; i < size && digits < 8; ++i, ++digits) {
    uint8_t c = data[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    value = value << 4 | uint32_t(d);
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// What a failed look at an entry says: that it is no longer there (or is a
// link that leads nowhere it can follow), rather than that the disk or the
// host would not tell.
bool Gone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// Put together byte by byte, because a record inside the buffer need not be aligned and is
// little-endian whatever the host is.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Without a NUL, or with one as the last byte, the value is text alone. Anything after the NUL may
// be a binary record, whose attribute wins over the text if the record holds together.
std::optional<uint32_t> ParseDosAttrib(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  if (!nul || size_t(nul - data) + 1 >= size) return ParseHex(data, nul ? size_t(nul - data) : size);
  // Pre: a NUL-terminated hex prefix with a binary record after it.
  size_t off = (size_t(nul - data) + 2) & ~size_t(1);
  // Offsets are rounded up from the NUL. "0x20" has it at 4, so the version is at 6, the level at
  // 8 and the record at 12; from version 2 on the attribute lies 4 bytes further, at 16. For "0x2"
  // with version 1 they are 4, 6 and 8, and the attribute is at 8 itself.
  if (off + 4 <= size) {
    uint16_t version = Le16(data + off);
    uint16_t level = Le16(data + off + 2);
    size_t info = (off + 4 + 3) & ~size_t(3);
    size_t at = version == 1 ? info : info + 4;
    // The last test keeps the 4-byte read inside the buffer. A record that is cut short, or whose
    // level differs from its version, falls through to the text prefix.
    if (version == level && version >= 1 && version <= 5 && at + 4 <= size) return Le32(data + at);
  }
  return ParseHex(data, size_t(nul - data));
}

namespace {

// An absent value, a failed read and an unreadable value all come back empty. A caller that must
// know whether the entry has gone clears errno before the call and looks at it afterwards.
std::optional<uint32_t> ReadDosAttribAt(int dirFd, const std::string& name, const std::string& hostDir) {
  uint8_t buf[256];
  long n = HostDosAttrib(dirFd, hostDir.c_str(), name.c_str(), buf, sizeof buf);
  if (n <= 0) return std::nullopt;
  return ParseDosAttrib(buf, size_t(n));
}

}  // namespace

std::optional<uint32_t> ReadDosAttrib(const std::string& hostPath) {
  uint8_t buf[256];
  ssize_t n = getxattr(hostPath.c_str(), kDosAttribName, buf, sizeof buf);
  if (n <= 0) return std::nullopt;
  return ParseDosAttrib(buf, size_t(n));
}

// Unlike ReadDosAttrib, this tells "no attribute" from "the host would not say": true with `out`
// empty is the first, false the second. A value that cannot be parsed counts as none.
bool ReadDosAttribFd(int fd, std::optional<uint32_t>& out) {
  out.reset();
  uint8_t buf[256];
  ssize_t n = hostcall::GetXattrFd(fd, kDosAttribName, buf, sizeof buf);
  // None kept, none possible there, or one no writer of the convention
  // makes (too long to be one): as ReadDosAttrib takes them.
  if (n < 0) return errno == ENODATA || errno == ENOTSUP || errno == ERANGE;
  if (n > 0) out = ParseDosAttrib(buf, size_t(n));
  return true;
}

// A byte gives at most "0xff", so the text fits the buffer. It is stored without its NUL, 20h as
// the 4 characters 0x20, which ParseDosAttrib reads as plain text.
bool WriteDosAttrib(const std::string& hostPath, uint8_t value) {
  NoteHostChange();
  char text[8];
  int n = std::snprintf(text, sizeof text, "0x%x", unsigned(value));
  return hostcall::SetXattr(hostPath.c_str(), kDosAttribName, text, size_t(n)) == 0;
}

// The extended attribute decides hidden, system and archive only; read-only comes from the owner's
// write permission and directory from the kind. So 31h on a writable file gives 20h, and 02h on a
// directory of mode 0555 gives 13h. Archive is assumed for a file only when nothing is stored, and
// a leading dot adds hidden whatever is stored.
uint8_t DosAttrOf(EntryKind kind, uint32_t mode, bool dotName, std::optional<uint32_t> xattr) {
  FileAttr a;
  if (kind == EntryKind::Special) {
    a.SetSystem(true);
  } else {
    if (kind == EntryKind::Dir) a.bits |= FileAttr::kDirectory;
    if (xattr) {
      a.bits |= uint8_t(*xattr & (FileAttr::kHidden | FileAttr::kSystem | FileAttr::kArchive));
    } else if (kind == EntryKind::File) {
      a.SetArchive(true);
    }
    if (!(mode & S_IWUSR)) a.SetReadOnly(true);
  }
  if (dotName) a.SetHidden(true);
  return a.bits;
}

// 0 means the host keeps no birth time.
uint64_t BornNs(const struct statx& sx) {
  if (!(sx.stx_mask & STATX_BTIME)) return 0;
  return uint64_t(sx.stx_btime.tv_sec) * 1'000'000'000u + sx.stx_btime.tv_nsec;
}

int64_t HostNowNs() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // With this set, a change made just now lies well beyond the grain that ChangedNs holds back, so
  // it is taken as settled at once.
  const int64_t ahead = hostcall::ChangesLookOldNow() ? 10 * kChangeGrainNs : 0;
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec + ahead;
}

// Gives the change time only if it can be relied on to show a later change, and 0 otherwise. A
// caller that did not note when it looked passes 0 and gets 0.
int64_t ChangedNs(const struct statx& sx, int64_t lookedNs) {
  if (lookedNs == 0 || !(sx.stx_mask & STATX_CTIME)) return 0;
  const int64_t changed = int64_t(sx.stx_ctime.tv_sec) * 1'000'000'000 + sx.stx_ctime.tv_nsec;
  // A change within the grain of the look might be followed by another
  // that the file system gives the same time.
  return changed != 0 && changed < lookedNs - kChangeGrainNs ? changed : 0;
}

namespace {

// The result is always true, so that callers can return it directly. Without `lookedNs`, `changed`
// becomes 0.
bool FillInfo(const struct statx& sx, EntryKind kind, std::optional<uint32_t> xattr, bool dotName, EntryInfo& out,
              int64_t lookedNs = 0) {
  out.mode = sx.stx_mode;
  out.changed = ChangedNs(sx, lookedNs);
  out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.ino = sx.stx_ino;
  out.born = BornNs(sx);
  out.attr = DosAttrOf(kind, sx.stx_mode, dotName, xattr);
  out.size = kind == EntryKind::File ? DosSize(sx.stx_size) : 0;
  // A directory shows when it was made where the host keeps that.
  bool birth = kind == EntryKind::Dir && (sx.stx_mask & STATX_BTIME);
  out.time = DosStampFromUnix(birth ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec);
  return true;
}

}  // namespace

// A failed look has two outcomes: an entry that has gone leaves `found` false and `error` 0, any
// other failure puts its errno in `error`. With `attrOnly` there is no statx call at all.
void FetchFacts(int dirFd, const std::string& hostDir, const MappedEntry& entry, HostFacts& out, bool attrOnly) {
  out.error = 0;
  if (attrOnly) {
    out.sx = {};
    // Stands in for the mode that was not asked for. It includes the owner's write permission, so
    // DosAttrOf does not add read-only.
    out.sx.stx_mode = S_IFDIR | S_IRWXU;
    out.found = true;
    out.xattr.reset();
    out.looked = 0;
    if (entry.kind != EntryKind::Special && entry.host != "..") {
      // A value that is there but cannot be parsed also comes back empty, and an ENOENT left from
      // an earlier call would then make the entry look gone.
      errno = 0;
      out.xattr = ReadDosAttribAt(dirFd, entry.host, hostDir);
      // Gone since the directory was read: as a full look would find.
      if (!out.xattr && errno == ENOENT) out.found = false;
    }
    return;
  }
  unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
  int flags = entry.kind == EntryKind::Special ? AT_SYMLINK_NOFOLLOW : 0;
  // Noted before the look, so that a change arriving between the two is not older than `looked`
  // and ChangedNs gives 0 for it.
  out.looked = HostNowNs();
  out.found = HostStatEntry(dirFd, entry.host.c_str(), flags, mask, &out.sx) == 0 ||
              (entry.kind == EntryKind::Special &&
               HostStatEntry(dirFd, entry.host.c_str(), AT_SYMLINK_NOFOLLOW, mask, &out.sx) == 0);
  if (!out.found && !Gone(errno)) out.error = errno;
  out.xattr.reset();
  if (out.found && entry.kind != EntryKind::Special && entry.host != "..")
    out.xattr = ReadDosAttribAt(dirFd, entry.host, hostDir);
}

// Fills `out` in one of three ways, cheapest first: from the extended attribute alone, from a stat
// the caller already has, or from a new statx. False means the entry is to be left out or the look
// failed, with the errno in `error`.
bool FetchWalkInfo(int dirFd, const std::string& hostDir, const MappedEntry& entry, bool namesOnly, EntryInfo& out,
                   int& error, const KnownStat* known) {
  error = 0;
  std::optional<uint32_t> xattr;
  auto attrib = [&] {
    if (entry.kind == EntryKind::Special) return true;
    errno = 0;
    xattr = ReadDosAttribAt(dirFd, entry.host, hostDir);
    // Gone since the directory was read; any other failure leaves the
    // attributes as an entry without the extended attribute has them.
    if (xattr || (errno != ENOENT && errno != ENOTDIR)) return true;
    error = errno;
    return false;
  };
  // Fields that a shorter way does not fill, such as the time, keep their defaults instead of
  // values from the entry before.
  out = EntryInfo{};
  const bool dot = entry.host[0] == '.';
  if (namesOnly) {
    if (!attrib()) return false;
    out.mode = S_IFDIR | S_IRWXU;
    out.attr = DosAttrOf(entry.kind, out.mode, dot, xattr);
    return true;
  }
  if (known && known->have && entry.kind == EntryKind::File) {
    // As in the full look below, the attribute of an empty file is not read, so its hidden and
    // system bits may be missing.
    if (known->size != 0 && !attrib()) return false;
    out.mode = known->mode;
    out.attr = DosAttrOf(entry.kind, known->mode, dot, xattr);
    out.size = DosSize(known->size);
    return true;
  }
  struct statx sx;
  // No modification or change time is asked for, since a walk shows neither.
  unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_BTIME;
  int flags = entry.kind == EntryKind::Special ? AT_SYMLINK_NOFOLLOW : 0;
  bool found = HostStatEntry(dirFd, entry.host.c_str(), flags, mask, &sx) == 0 ||
               (entry.kind == EntryKind::Special &&
                HostStatEntry(dirFd, entry.host.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0);
  if (!found) {
    error = errno;
    return false;
  }
  // An empty file adds nothing to a total whatever its attributes say: the
  // only look at them that could not change what the walk shows is saved.
  if ((entry.kind != EntryKind::File || sx.stx_size != 0) && !attrib()) return false;
  out.mode = sx.stx_mode;
  out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.ino = sx.stx_ino;
  out.born = BornNs(sx);
  out.attr = DosAttrOf(entry.kind, sx.stx_mode, dot, xattr);
  out.size = entry.kind == EntryKind::File ? DosSize(sx.stx_size) : 0;
  return true;
}

// False covers both an entry that has gone and one that could not be looked at; `facts.error`
// tells them apart.
bool InfoFromFacts(const MappedEntry& entry, const HostFacts& facts, EntryInfo& out) {
  if (!facts.found) return false;
  return FillInfo(facts.sx, entry.kind, facts.xattr, entry.host[0] == '.', out, facts.looked);
}

bool InfoOfEntry(int dirFd, const std::string& hostDir, const MappedEntry& entry, EntryInfo& out) {
  HostFacts facts;
  FetchFacts(dirFd, hostDir, entry, facts);
  return InfoFromFacts(entry, facts, out);
}

// An empty name asks about the open directory itself.
bool InfoOfDirFd(int dirFd, const char* name, EntryInfo& out) {
  struct statx sx;
  int flags = *name ? 0 : AT_EMPTY_PATH;
  if (statx(dirFd, name, flags, STATX_MODE | STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
  DotInfo(sx, out);
  return true;
}

void DotInfo(const struct statx& sx, EntryInfo& out) {
  FillInfo(sx, EntryKind::Dir, std::nullopt, false, out);
  // Replaces what FillInfo worked out, so a dot entry is a plain directory: a mode of 0555 would
  // otherwise have made it 11h.
  out.attr = FileAttr::kDirectory;
}

bool InfoOfPath(const std::string& hostPath, EntryKind kind, EntryInfo& out) {
  struct statx sx;
  unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
  int flags = kind == EntryKind::Special ? AT_SYMLINK_NOFOLLOW : 0;
  const int64_t looked = HostNowNs();
  if (statx(AT_FDCWD, hostPath.c_str(), flags, mask, &sx) != 0) return false;
  std::optional<uint32_t> xattr;
  // Reading by path follows links, so for a special entry it would be the target that answered.
  if (kind != EntryKind::Special) xattr = ReadDosAttrib(hostPath);
  size_t slash = hostPath.rfind('/');
  // Looks at the last component only: "/c/.profile" counts as a dot name, "/.c/profile" does not.
  bool dot = slash != std::string::npos && slash + 1 < hostPath.size() && hostPath[slash + 1] == '.';
  return FillInfo(sx, kind, xattr, dot, out, looked);
}

}  // namespace pc::dos
