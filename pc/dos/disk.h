// Disk information: free space (36h), the drive parameter block (32h), the
// volume label, the CD-ROM extensions' drive list (2Fh 1500h, 150Dh) and the
// network shell's drive flag table (EF01h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// 36h as DOS gives it. Drive 0 is the current drive, 1 is A:.
struct DiskFreeInfo {
  uint16_t sectorsPerCluster = 0;
  uint16_t freeClusters = 0;
  uint16_t bytesPerSector = 0;
  uint16_t totalClusters = 0;
};
// False for a drive that does not exist or is not ready (DOS's AX = FFFFh).
bool GetDiskFree(uint8_t drive, DiskFreeInfo& out);
// The run-time's DiskFree/DiskSize: bytes from 36h (at most 2 GB), or the
// drive's free=/size= figures as they stand; -1 for an invalid drive.
int64_t DiskFree(uint8_t drive);
int64_t DiskSize(uint8_t drive);

#pragma pack(push, 1)
// The DOS 3 drive parameter block.
struct Dpb3 {
  uint8_t drive;             // 00h 0 for A:
  uint8_t unit;              // 01h
  uint16_t bytesPerSector;   // 02h
  uint8_t clusterMask;       // 04h sectors per cluster - 1
  uint8_t clusterShift;      // 05h
  uint16_t reservedSectors;  // 06h
  uint8_t fatCount;          // 08h
  uint16_t rootEntries;      // 09h
  uint16_t firstDataSector;  // 0Bh
  uint16_t highestCluster;   // 0Dh
  uint8_t fatSectors;        // 0Fh
  uint16_t rootSector;       // 10h
  uint32_t deviceHeader;     // 12h
  uint8_t media;             // 16h
  uint8_t accessed;          // 17h
  uint32_t next;             // 18h
  uint16_t searchStart;      // 1Ch
  uint16_t freeClusters;     // 1Eh FFFFh: not known
};
// The DOS 4 to 9 drive parameter block: the FAT size grew to a word.
struct Dpb4 {
  uint8_t drive;             // 00h
  uint8_t unit;              // 01h
  uint16_t bytesPerSector;   // 02h
  uint8_t clusterMask;       // 04h
  uint8_t clusterShift;      // 05h
  uint16_t reservedSectors;  // 06h
  uint8_t fatCount;          // 08h
  uint16_t rootEntries;      // 09h
  uint16_t firstDataSector;  // 0Bh
  uint16_t highestCluster;   // 0Dh
  uint16_t fatSectors;       // 0Fh
  uint16_t rootSector;       // 11h
  uint32_t deviceHeader;     // 13h
  uint8_t media;             // 17h
  uint8_t accessed;          // 18h
  uint32_t next;             // 19h
  uint16_t searchStart;      // 1Dh
  uint16_t freeClusters;     // 1Fh
};
#pragma pack(pop)
static_assert(sizeof(Dpb3) == 0x20 && offsetof(Dpb3, media) == 0x16 && offsetof(Dpb3, fatSectors) == 0x0F &&
              offsetof(Dpb3, highestCluster) == 0x0D && offsetof(Dpb3, fatCount) == 0x08);
static_assert(sizeof(Dpb4) == 0x21 && offsetof(Dpb4, media) == 0x17 && offsetof(Dpb4, fatSectors) == 0x0F &&
              offsetof(Dpb4, highestCluster) == 0x0D && offsetof(Dpb4, fatCount) == 0x08);

using DpbBytes = std::array<uint8_t, sizeof(Dpb4)>;

// 32h: the parameter block of a drive (0 current, 1 A:) in the layout of the
// PC's DOS version (Dpb3 below 4.0 and from 10.0 on, Dpb4 between), the
// bytes past a Dpb3 zero. Returns 0, or FFh as DOS does for an invalid,
// CD-ROM or network drive.
uint8_t GetDpb(uint8_t drive, DpbBytes& out);

// The volume label of a drive (1 A:), as the directory holds it: up to 11
// characters, no dot. Errors: 15 invalid drive, 18 no label.
uint16_t GetVolumeLabel(uint8_t drive, std::string& label);

// 2Fh 1500h: how many CD-ROM drives and the first of them (0 for A:);
// count 0 when the extensions are not installed (no cdrom drive).
void CdRomInstallCheck(uint16_t& count, uint16_t& firstDrive);
// 2Fh 150Dh: the drive numbers (0 for A:) of every CD-ROM drive.
std::vector<uint8_t> CdRomDriveList();
// 2Fh 150Bh: whether a drive (0 for A:) is a CD-ROM drive.
bool CdRomDriveCheck(uint8_t drive);

// EF01h: the network shell's 32 drive flags (index 0 for A:): 01h a
// permanent network drive, 80h a local drive, 0 no drive. False (the table
// pointer left null) when there is no network shell, that is no network
// drive at all.
bool NetworkDriveFlags(std::array<uint8_t, 32>& flags);

}  // namespace pc
