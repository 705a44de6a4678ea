#include "pc/internal/dos/listed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <list>
#include <unordered_map>

#include "pc/dos/errors.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc::dos {
namespace {

struct Identity {
  std::string host;  // the host name it was listed under
  uint64_t ino = 0;
  uint64_t born = 0;
  int64_t changed = 0;  // EntryInfo::changed: 0 where the listing cannot vouch for `attr`
  uint32_t dev = 0;     // the kernel's own device numbers fit in 32 bits
  uint8_t attr = 0;     // the DOS attributes it showed
  std::string dos;      // for a host name the long search listed: its 8.3 name then
};

struct Listing {
  std::string hostDir;
  std::unordered_map<std::string, Identity> names;  // by DOS name
  std::unordered_map<std::string, Identity> hosts;  // by host name, as the long search listed them
};

// The directories searched last, the latest first. Beyond either limit the
// oldest directories are forgotten: their names are then checked no more
// than names that were never listed. The limits hold several drives' trees
// (a tree walk lists every directory it shows) in a few megabytes.
constexpr size_t kMaxDirectories = 4096;
constexpr size_t kMaxNames = 1 << 17;

struct Listings {
  std::list<Listing> order;
  std::unordered_map<std::string, std::list<Listing>::iterator> byDir;
  size_t names = 0;
} listings;

Listing* Find(const std::string& hostDir) {
  if (!listings.order.empty() && listings.order.front().hostDir == hostDir) return &listings.order.front();
  auto it = listings.byDir.find(hostDir);
  return it == listings.byDir.end() ? nullptr : &*it->second;
}

void DropOldest() {
  Listing& oldest = listings.order.back();
  listings.names -= oldest.names.size() + oldest.hosts.size();
  listings.byDir.erase(oldest.hostDir);
  listings.order.pop_back();
}

Listing& Touch(const std::string& hostDir) {
  // A search hands out its directory's entries one after another.
  if (!listings.order.empty() && listings.order.front().hostDir == hostDir) return listings.order.front();
  auto it = listings.byDir.find(hostDir);
  if (it != listings.byDir.end()) {
    listings.order.splice(listings.order.begin(), listings.order, it->second);
    return listings.order.front();
  }
  if (listings.order.size() >= kMaxDirectories) DropOldest();
  listings.order.push_front(Listing{hostDir, {}});
  listings.byDir[hostDir] = listings.order.begin();
  return listings.order.front();
}

std::string Join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

bool IsListed(uint64_t dev, uint64_t ino, uint64_t born, const Identity& listed) {
  return dev == listed.dev && ino == listed.ino && (born == 0 || listed.born == 0 || born == listed.born);
}

// Whether a path is the listed host file, found the way a search finds it:
// through a link that stays inside the drive, the link itself otherwise. An
// inode number the host gave again to a new file is told by the birth time.
bool IsListedFile(const std::string& path, EntryKind kind, const Identity& listed) {
  struct statx sx {};
  unsigned mask = STATX_INO | STATX_BTIME;
  bool found = kind == EntryKind::Special ? statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0
                                          : statx(AT_FDCWD, path.c_str(), 0, mask, &sx) == 0 ||
                                                statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) == 0;
  return found && IsListed(makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, BornNs(sx), listed);
}

void Note(std::unordered_map<std::string, Identity>& names, const std::string& key, const MappedEntry& entry,
          const EntryInfo& info, bool hostKey) {
  auto [it, added] = names.try_emplace(key);
  Identity& id = it->second;
  if (id.host != entry.host) id.host = entry.host;
  id.dev = uint32_t(info.dev);
  id.ino = info.ino;
  id.born = info.born;
  id.changed = info.changed;
  id.attr = info.attr;
  if (hostKey && id.dos != entry.dos) id.dos = entry.dos;
  if (added && ++listings.names > kMaxNames && listings.order.size() > 1) {
    // The directory being listed stays, whatever its size.
    while (listings.names > kMaxNames && listings.order.size() > 1) DropOldest();
  }
}

// What an open saw, with the attributes a listing can vouch for.
struct Seen {
  const SeenFile& file;
  std::optional<uint8_t>& attr;
};

// 0, or what CheckListed says of a name listed as `listed`: of the file
// open under it when `seen` is given, else of what the name stands for.
uint16_t Compare(const HostEntry& entry, const Identity& listed, const Seen* seen) {
  if (seen ? IsListed(seen->file.dev, seen->file.ino, seen->file.born, listed)
           : IsListedFile(entry.path, entry.kind, listed)) {
    if (seen && listed.changed != 0 && listed.changed == seen->file.changed) seen->attr = listed.attr;
    return kDosOk;
  }
  // Another file has the name now; is the listed one still where it was?
  struct stat st {};
  if (lstat(Join(entry.parent, listed.host).c_str(), &st) != 0) return kFileNotFound;
  return kEntryChanged;
}

uint16_t CompareIn(const std::unordered_map<std::string, Identity>& names, const std::string& key,
                   const HostEntry& entry, const Seen* seen) {
  auto it = names.find(key);
  return it == names.end() ? kDosOk : Compare(entry, it->second, seen);
}

uint16_t Check(const HostEntry& entry, const std::string& name, const Seen* seen) {
  if (entry.ambiguous) return kAccessDenied;
  if (!entry.exists || entry.parent.empty()) return kDosOk;
  const Listing* listing = Find(entry.parent);
  if (!listing) return kDosOk;
  if (!entry.hostNamed) return CompareIn(listing->names, name, entry, seen);
  if (uint16_t error = CompareIn(listing->hosts, name, entry, seen)) return error;
  // Found by another spelling: what that host name was listed for counts too.
  const std::string found = HostBaseName(entry.path);
  if (found != name)
    if (uint16_t error = CompareIn(listing->hosts, found, entry, seen)) return error;
  return InDosSpelling(name) ? CompareIn(listing->names, name, entry, seen) : kDosOk;
}

void DropDos(Listing& listing, const std::string& dosName);

void DropHost(Listing& listing, const std::string& hostName) {
  auto it = listing.hosts.find(hostName);
  if (it == listing.hosts.end()) return;
  std::string dos = std::move(it->second.dos);
  listing.hosts.erase(it);
  --listings.names;
  if (!dos.empty()) DropDos(listing, dos);
}

void DropDos(Listing& listing, const std::string& dosName) {
  auto it = listing.names.find(dosName);
  if (it == listing.names.end()) return;
  std::string host = std::move(it->second.host);
  listing.names.erase(it);
  --listings.names;
  DropHost(listing, host);
}

}  // namespace

void NoteListed(const std::string& hostDir, const MappedEntry& entry, const EntryInfo& info) {
  Note(Touch(hostDir).names, entry.dos, entry, info, false);
}

void NoteListedLong(const std::string& hostDir, const MappedEntry& entry, const EntryInfo& info) {
  Note(Touch(hostDir).names, entry.dos, entry, info, false);
  // The first note may have made room by forgetting older directories;
  // this one is the newest and stays.
  Note(Touch(hostDir).hosts, entry.host, entry, info, true);
}

uint16_t CheckListed(const HostEntry& entry, const std::string& name) { return Check(entry, name, nullptr); }

uint16_t CheckListedOpen(const HostEntry& entry, const std::string& name, const SeenFile& seen,
                         std::optional<uint8_t>& attr) {
  attr.reset();
  Seen with{seen, attr};
  const uint16_t error = Check(entry, name, &with);
  if (error != kDosOk) attr.reset();
  return error;
}

void ForgetListed(const std::string& hostDir, const std::string& name) {
  Listing* listing = Find(hostDir);
  if (!listing) return;
  DropDos(*listing, name);
  // A long service makes "My File.txt", which shows an 8.3 name of its own;
  // an 8.3 service makes README.TXT as readme.txt.
  std::string shown = DosNameFor(name, false);
  if (shown != name) DropDos(*listing, shown);
  // A host name that is no 8.3 name may have been listed by the 8.3 search
  // alone, under an 8.3 name only the mapping knows.
  if (!InDosSpelling(name)) {
    std::vector<std::string> shownFor;
    for (const auto& [dos, listed] : listing->names)
      if (listed.host == name) shownFor.push_back(dos);
    for (const std::string& dos : shownFor) DropDos(*listing, dos);
  }
  if (listing->hosts.empty()) return;
  DropHost(*listing, name);
  std::string lower = internal::LowerAscii(name);
  if (lower != name) DropHost(*listing, lower);
}

void ForgetListedBelow(const std::string& hostDir) {
  const std::string below = hostDir + "/";
  for (auto it = listings.order.begin(); it != listings.order.end();) {
    if (it->hostDir == hostDir || it->hostDir.compare(0, below.size(), below) == 0) {
      listings.names -= it->names.size() + it->hosts.size();
      listings.byDir.erase(it->hostDir);
      it = listings.order.erase(it);
    } else {
      ++it;
    }
  }
}

void ResetListed() {
  listings.order.clear();
  listings.byDir.clear();
  listings.names = 0;
}

}  // namespace pc::dos
