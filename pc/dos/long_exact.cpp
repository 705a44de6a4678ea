/*
 * Two look-ups lead from a DOS path to one host entry by the same path: parse, resolve, refuse
 * when nothing is there. The first resolves as for a name about to be made, then draws attribute,
 * time, size and identity from a single statx, so they describe one moment. The second resolves
 * the name the ordinary way and checks the entry against what a directory search listed before it
 * gives out the host path.
 */
#include "pc/dos/long_exact.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "pc/dos/errors.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/host_attr.h"
#include "pc/internal/dos/listed.h"

namespace pc {

uint16_t LongFindExact(std::string_view name, ExactEntry& out, bool withShortName) {
  // Cleared before any check, and filled only after the last one, so a failed call leaves an empty
  // entry and never that of an earlier call.
  out = {};
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::File, path, dos::Names::Long)) return dos::Fail(error);
  // The root has no last part, so there is no name to compare.
  if (path.parts.empty()) return dos::Fail(kFileNotFound);
  dos::HostEntry entry;
  // As a name about to be made is found: its last part only as it stands.
  if (uint16_t error = dos::ResolveEntry(path, entry, dos::Purpose::Make)) return dos::Fail(error);
  if (!entry.exists || !entry.hostNamed) return dos::Fail(kFileNotFound);
  struct statx sx {};
  unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;
  // A Special entry is looked at itself, even when it is a link. For the other kinds a link is
  // followed, so size, time and inode are those of the file it leads to.
  int flags = entry.kind == dos::EntryKind::Special ? AT_SYMLINK_NOFOLLOW : 0;
  if (statx(AT_FDCWD, entry.path.c_str(), flags, mask, &sx) != 0) return dos::Fail(kFileNotFound);
  dos::HostFacts facts{.sx = sx, .found = true};
  if (entry.kind != dos::EntryKind::Special) facts.xattr = dos::ReadDosAttrib(entry.path);
  const std::string host = dos::HostBaseName(entry.path);
  dos::MappedEntry mapped{host, {}, entry.kind, entry.link};
  dos::EntryInfo info;
  if (!dos::InfoFromFacts(mapped, facts, info)) return dos::Fail(kFileNotFound);
  out.attr = info.attr;
  out.time = info.time;
  out.size = entry.kind == dos::EntryKind::File ? uint64_t(sx.stx_size) : 0;
  out.id = {.device = uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
            .inode = uint64_t(sx.stx_ino),
            .born = dos::BornNs(sx)};
  if (withShortName) out.shortName = dos::DosNameIn(dos::State().drives[path.drive], entry.parent, host);
  return kDosOk;
}

uint16_t ListedHostName(std::string_view name, std::string& hostPath) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::Dir, path, dos::Names::Either)) return dos::Fail(error);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return dos::Fail(error);
  if (!entry.exists) return dos::Fail(kFileNotFound);
  // The root has no last part to check against a listing, so it passes straight through.
  if (!path.parts.empty())
    if (uint16_t error = dos::CheckListed(entry, path.parts.back())) return dos::Fail(error);
  hostPath = entry.path;
  return kDosOk;
}

}  // namespace pc
