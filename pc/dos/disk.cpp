/*
 * Reports the size, free space, parameter block and label of a drive, and which drives are CD-ROM
 * or network ones. Floppy types take their geometry from a table, while other drives, and floppies
 * with a size of their own, use the host file system's figures or those in the drive's
 * description. Figures works these out in full, GetDiskFree cuts them to 16 bits, and DiskFree,
 * DiskSize and GetDpb build on that result. Size, block and label calls number drives from 1 for
 * A: with 0 the current one, but the CD-ROM calls and the network flags count from 0 for A:.
 */
#include "pc/dos/disk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/internal/dos/dos_state.h"

namespace pc {

namespace {

constexpr uint16_t kBytesPerSector = 512;
constexpr uint32_t kMostClusters = 0xFFFE;  // what 36h's 16-bit counts can say

// Drive 3 becomes index 2, C:. The result can be null, which callers must test.
const dos::Drive* DriveOf(uint8_t drive) { return dos::DriveAt(drive == 0 ? dos::State().current : drive - 1); }

struct Geometry {
  uint16_t sectorsPerCluster;
  uint8_t fatCount;
  uint16_t rootEntries;
  // The number of the last cluster, not a count: numbering starts at 2, so 355 means 354 clusters.
  uint16_t highestCluster;
  uint16_t fatSectors;
  uint8_t media;
};

// clang-format off
// The real disks behind the floppy types.
// type                   spc  fats  root  highest  fat  media
constexpr struct { DriveType type; Geometry g; } kFloppies[] = {
  {DriveType::Floppy360,  {2,   2,    112,  355,     2,   0xFD}},
  {DriveType::Floppy720,  {2,   2,    112,  714,     3,   0xF9}},
  {DriveType::Floppy1200, {1,   2,    224,  2372,    7,   0xF9}},
  {DriveType::Floppy1440, {1,   2,    224,  2848,    9,   0xF0}},
  {DriveType::Floppy,     {2,   2,    240,  2863,    9,   0xF9}},
};
// clang-format on

const Geometry* FloppyGeometry(DriveType type) {
  for (const auto& f : kFloppies)
    if (f.type == type) return &f.g;
  // Null also tells the callers that the type is not a floppy with a fixed geometry.
  return nullptr;
}

// What the entries below `dir` take of a disk in clusters of `cluster`
// bytes: each file its size rounded up, each subdirectory its entries
// (with . and ..) rounded up and at least one cluster. Links are entries
// only; the walk never follows one. Stops once `used` reaches `enough`.
void CountClusters(const std::string& dir, uint64_t cluster, uint64_t enough, bool root, uint64_t& used) {
  // A directory that cannot be opened adds nothing, not even its own cluster.
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  uint64_t entries = 2;
  std::vector<std::string> subdirs;
  // Subdirectories are only collected here and walked after closedir, so a deep tree does not hold
  // one open handle per level.
  while (dirent* e = readdir(d)) {
    if (used >= enough) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    ++entries;
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    // lstat and not stat, so a link shows up as a link and is neither sized nor entered.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) subdirs.push_back(std::move(path));
    else if (S_ISREG(st.st_mode)) used += (uint64_t(st.st_size) + cluster - 1) / cluster;
  }
  closedir(d);
  // The root's entries live in its own fixed area, outside the clusters.
  if (!root) used += std::max<uint64_t>(1, (entries * 32 + cluster - 1) / cluster);
  // The count can end above `enough`, since a whole file or directory is added at once; the caller
  // clamps it.
  for (const auto& sub : subdirs) {
    if (used >= enough) break;
    CountClusters(sub, cluster, enough, false, used);
  }
}

// The drive's figures as 36h gives them, before the 16-bit counts are cut.
bool Figures(const dos::Drive& d, uint32_t& spc, uint64_t& totalClusters, uint64_t& freeClusters) {
  const DriveSpec& given = d.described;
  const Geometry* floppy = FloppyGeometry(given.type);
  uint64_t total = 0, free = 0;
  if (floppy && !given.sizeBytes) {
    // The real disk: its clusters less what the files on the drive take.
    spc = floppy->sectorsPerCluster;
    uint64_t cluster = uint64_t(spc) * kBytesPerSector;
    // Clusters 2 to highestCluster exist, so a 360K disk with 355 has 354.
    totalClusters = floppy->highestCluster - 1u;
    if (given.freeBytes) {
      // A given free figure spares the walk over the files, but cannot exceed the disk's clusters.
      freeClusters = std::min<uint64_t>(*given.freeBytes / cluster, totalClusters);
    } else {
      struct stat st;
      if (stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      uint64_t used = 0;
      CountClusters(d.root, cluster, totalClusters, true, used);
      freeClusters = totalClusters - std::min(used, totalClusters);
    }
    return true;
  }
  struct statvfs vfs;
  if (statvfs(d.root.c_str(), &vfs) != 0) return false;
  // statvfs counts blocks in units of f_frsize, and f_bavail leaves out what is reserved for
  // privileged users.
  total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  free = uint64_t(vfs.f_bavail) * vfs.f_frsize;
  if (given.sizeBytes) total = *given.sizeBytes;
  if (given.freeBytes) free = *given.freeBytes;
  // A given free figure may be larger than the total, or a given size smaller than the host's free
  // space; the total is raised so that free never exceeds it.
  total = std::max(total, free);
  // The cluster size doubles until the count fits 16 bits: 100 MB is 204800 clusters at 1 sector,
  // 102400 at 2 and 51200 at 4, where it stops. At 64 sectors it stops in any case, and the count
  // may still be too large.
  spc = 1;
  while (spc < 64 && total / (uint64_t(spc) * kBytesPerSector) > kMostClusters) spc *= 2;
  uint64_t cluster = uint64_t(spc) * kBytesPerSector;
  totalClusters = total / cluster;
  freeClusters = free / cluster;
  return true;
}

}  // namespace

bool GetDiskFree(uint8_t drive, DiskFreeInfo& out) {
  const dos::Drive* d = DriveOf(drive);
  uint32_t spc = 1;
  uint64_t total = 0, free = 0;
  // The null test must come first, as the later tests read through d. On failure `out` is left
  // untouched.
  if (!d || !DriveReady(d->described.letter) || !Figures(*d, spc, total, free)) {
    dos::Fail(kInvalidDrive);
    return false;
  }
  out.sectorsPerCluster = uint16_t(spc);
  out.bytesPerSector = kBytesPerSector;
  // Free is held to the total after the cut, so the pair stays consistent. The most that can be
  // told is 65534 clusters of 64 sectors, 2147418112 bytes.
  out.totalClusters = uint16_t(std::min<uint64_t>(total, kMostClusters));
  out.freeClusters = uint16_t(std::min<uint64_t>(free, out.totalClusters));
  return true;
}

// GetDiskFree has already turned down a missing drive, so the second DriveOf is not tested for
// null. The cast to 64 bits comes first in the product, which can come close to 2 GB.
int64_t DiskFree(uint8_t drive) {
  DiskFreeInfo info;
  if (!GetDiskFree(drive, info)) return -1;
  const dos::Drive* d = DriveOf(drive);
  // A floppy without size= is its real disk: free= cannot say more than it holds.
  bool realDisk = FloppyGeometry(d->described.type) && !d->described.sizeBytes;
  if (d->described.freeBytes && !realDisk) return int64_t(*d->described.freeBytes);
  return int64_t(info.freeClusters) * info.sectorsPerCluster * info.bytesPerSector;
}

int64_t DiskSize(uint8_t drive) {
  DiskFreeInfo info;
  if (!GetDiskFree(drive, info)) return -1;
  const dos::Drive* d = DriveOf(drive);
  // A given size is returned as it stands, without rounding to clusters or the 16-bit cut.
  if (d->described.sizeBytes) return int64_t(*d->described.sizeBytes);
  return int64_t(info.totalClusters) * info.sectorsPerCluster * info.bytesPerSector;
}

uint8_t GetDpb(uint8_t drive, DpbBytes& out) {
  // Cleared before the first return, so a refused drive leaves zeros, and so does the byte past
  // the shorter Dpb3.
  out.fill(0);
  const dos::Drive* d = DriveOf(drive);
  if (!d) return 0xFF;
  // A substituted drive answers for the disk behind it, number included,
  // which is how a program finds out it is one.
  for (int hops = 0; d && d->described.type == DriveType::Subst && hops < 26; ++hops)
    d = dos::DriveAt(d->described.substOf - 'A');
  // A drive still substituted after 26 hops is in a loop, and is refused like a chain that ends at
  // no drive.
  if (!d || d->described.type == DriveType::Cdrom || d->described.type == DriveType::Network ||
      d->described.type == DriveType::Subst)
    return 0xFF;
  uint8_t number = uint8_t(d->described.letter - 'A');
  if (!DriveReady(d->described.letter)) return 0xFF;

  Geometry g{};
  const Geometry* floppyGeometry = FloppyGeometry(d->described.type);
  bool floppy = floppyGeometry != nullptr;
  if (floppy) g = *floppyGeometry;
  DiskFreeInfo info{};
  GetDiskFree(uint8_t(d->described.letter - 'A' + 1), info);
  if (!floppy) {
    g.sectorsPerCluster = info.sectorsPerCluster;
    g.fatCount = d->described.type == DriveType::Ram ? 1 : 2;
    g.rootEntries = 512;
    // Numbering from 2 makes the last cluster the count plus 1; the cut to 65534 keeps this within
    // 16 bits.
    g.highestCluster = uint16_t(info.totalClusters + 1);
    // Two bytes per FAT entry, with two entries before the first cluster, rounded up to sectors:
    // 51200 clusters take 102404 bytes, so 201 sectors.
    g.fatSectors = uint16_t((uint32_t(info.totalClusters + 2) * 2 + kBytesPerSector - 1) / kBytesPerSector);
    g.media = 0xF8;
  }
  // One reserved sector, then the FATs, the root directory and the data. A 1.44 MB floppy has its
  // root at 1 + 2 * 9 = 19 and its data at 19 + 14 = 33.
  uint16_t rootSector = uint16_t(1 + g.fatCount * g.fatSectors);
  uint16_t firstData = uint16_t(rootSector + g.rootEntries * 32 / kBytesPerSector);
  uint8_t shift = 0;
  while ((1u << shift) < g.sectorsPerCluster) ++shift;
  uint16_t freeClusters = floppy ? 0xFFFF : info.freeClusters;

  bool dos4 = dos::State().major >= 4 && dos::State().major < 10;
  if (dos4) {
    // The values go in by position, so their order must follow the fields of the struct.
    Dpb4 p{number,
           0,
           kBytesPerSector,
           uint8_t(g.sectorsPerCluster - 1),
           shift,
           1,
           g.fatCount,
           g.rootEntries,
           firstData,
           g.highestCluster,
           g.fatSectors,
           rootSector,
           0,
           g.media,
           0,
           0xFFFFFFFF,
           0,
           freeClusters};
    std::memcpy(out.data(), &p, sizeof p);
  } else {
    // Dpb3 has one byte for the FAT size, so the 256 sectors that 65534 clusters need are given as
    // 255.
    uint8_t fatByte = uint8_t(std::min<uint16_t>(g.fatSectors, 0xFF));
    Dpb3 p{number,
           0,
           kBytesPerSector,
           uint8_t(g.sectorsPerCluster - 1),
           shift,
           1,
           g.fatCount,
           g.rootEntries,
           firstData,
           g.highestCluster,
           fatByte,
           rootSector,
           0,
           g.media,
           0,
           0xFFFFFFFF,
           0,
           freeClusters};
    std::memcpy(out.data(), &p, sizeof p);
  }
  return 0;
}

uint16_t GetVolumeLabel(uint8_t drive, std::string& label) {
  const dos::Drive* d = DriveOf(drive);
  if (!d || !DriveReady(d->described.letter)) return dos::Fail(kInvalidDrive);
  // A missing label is reported as a search that found nothing, apart from an invalid drive.
  if (d->described.label.empty()) return dos::Fail(kNoMoreFiles);
  label = d->described.label.substr(0, 11);
  return kDosOk;
}

void CdRomInstallCheck(uint16_t& count, uint16_t& firstDrive) {
  std::vector<uint8_t> list = CdRomDriveList();
  count = uint16_t(list.size());
  // 0 also stands for A:, so the count must be looked at first.
  firstDrive = list.empty() ? 0 : list.front();
}

// Drives are taken in letter order, so the first in the list is the lowest, as CdRomInstallCheck
// relies on.
std::vector<uint8_t> CdRomDriveList() {
  std::vector<uint8_t> list;
  for (int i = 0; i < 26; ++i)
    if (dos::DriveAt(i) && dos::State().drives[i].described.type == DriveType::Cdrom) list.push_back(uint8_t(i));
  return list;
}

bool CdRomDriveCheck(uint8_t drive) {
  // The range test comes before the number is used as an index into the drives.
  return drive < 26 && dos::DriveAt(drive) && dos::State().drives[drive].described.type == DriveType::Cdrom;
}

bool NetworkDriveFlags(std::array<uint8_t, 32>& flags) {
  flags.fill(0);
  bool any = false;
  for (int i = 0; i < 26; ++i) {
    if (!dos::DriveAt(i)) continue;
    bool network = dos::State().drives[i].described.type == DriveType::Network;
    flags[i] = network ? 0x01 : 0x80;
    any = any || network;
  }
  // Local drives were marked on the way, so without a network drive their 80h flags are taken back
  // too.
  if (!any) flags.fill(0);
  return any;
}

}  // namespace pc
