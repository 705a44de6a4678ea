/*
 * Checks the disk calls against drives set up over temporary host folders. Each DosDrives object
 * starts DOS with its list of drives and shuts it down when it goes out of scope, and DOS state is
 * global, so a test's calls see the drives of the latest one. Expected values are exact where the
 * drive type or given figures settle them, and only bounded where they depend on the host's own
 * disk.
 */
#include "pc/dos/disk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"

namespace pc {
namespace {

using dos::testing::DosDrives;

// Reads a little-endian word at a byte offset, so the checks test the packed layout itself and not
// the struct's field names.
uint16_t Word(const DpbBytes& p, size_t at) { return uint16_t(p[at] | p[at + 1] << 8); }

// A highest cluster of 0 in the table means the value comes from the host disk, so only a lower
// bound is checked.
TEST(Disk, BuildsParameterBlocksFromTheDriveType) {
  // clang-format off
  // type                   dos  number  fats  highest  media
  const struct { DriveType type; uint8_t major; uint8_t number; uint8_t fats; uint16_t highest; uint8_t media; } kCases[] = {
    {DriveType::Floppy360,  6,   0,      2,    355,     0xFD},
    {DriveType::Floppy720,  6,   0,      2,    714,     0xF9},
    {DriveType::Floppy1200, 3,   0,      2,    2372,    0xF9},
    {DriveType::Floppy1440, 3,   0,      2,    2848,    0xF0},
    {DriveType::Floppy1440, 5,   0,      2,    2848,    0xF0},
    {DriveType::Fixed,      6,   0,      2,    0,       0xF8},
    {DriveType::Ram,        4,   0,      1,    0,       0xF8},
    {DriveType::Fixed,      3,   0,      2,    0,       0xF8},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // Made anew for each case, because the DOS version is fixed when DOS starts.
    DosDrives pc({{.letter = 'A', .type = c.type}}, {}, c.major, 0);
    DpbBytes p;
    ASSERT_EQ(GetDpb(1, p), 0) << int(c.type);
    bool dos4 = c.major >= 4;
    EXPECT_EQ(p[0], c.number);
    EXPECT_EQ(p[8], c.fats) << int(c.type);
    // The media byte sits one further on in the DOS 4 layout, where the FAT size before it takes a
    // word.
    EXPECT_EQ(p[dos4 ? 0x17 : 0x16], c.media) << int(c.type) << " on DOS " << int(c.major);
    uint16_t highest = Word(p, 0x0D);
    if (c.highest) {
      EXPECT_EQ(highest, c.highest) << int(c.type);
    } else {
      EXPECT_GT(highest, 1) << int(c.type);
    }
    uint16_t fat = dos4 ? Word(p, 0x0F) : p[0x0F];
    EXPECT_GT(fat, 0) << int(c.type);
  }
}

TEST(Disk, AnswersForSubstCdromAndNetworkDrives) {
  // The first drive listed provides the host's current directory, which makes C: the current
  // drive.
  DosDrives pc({{.letter = 'C'},
                {.letter = 'A', .type = DriveType::Floppy360},
                {.letter = 'S', .type = DriveType::Subst, .substOf = 'A'},
                {.letter = 'E', .type = DriveType::Cdrom},
                {.letter = 'G', .type = DriveType::Cdrom},
                {.letter = 'N', .type = DriveType::Network}});
  DpbBytes p;
  ASSERT_EQ(GetDpb(uint8_t('S' - 'A' + 1), p), 0);
  // S: is drive 19, yet the block carries 0, the number of A:.
  EXPECT_EQ(p[0], 0) << "a subst drive reports the drive behind it";
  EXPECT_EQ(Word(p, 0x0D), 355);
  EXPECT_EQ(GetDpb(uint8_t('E' - 'A' + 1), p), 0xFF);
  EXPECT_EQ(GetDpb(uint8_t('N' - 'A' + 1), p), 0xFF);
  EXPECT_EQ(GetDpb(uint8_t('Q' - 'A' + 1), p), 0xFF);
  uint16_t count = 0, first = 0;
  CdRomInstallCheck(count, first);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 'E' - 'A');
  EXPECT_EQ(CdRomDriveList(), (std::vector<uint8_t>{4, 6}));
  EXPECT_TRUE(CdRomDriveCheck(6));
  EXPECT_FALSE(CdRomDriveCheck(2));
  std::array<uint8_t, 32> flags;
  ASSERT_TRUE(NetworkDriveFlags(flags));
  // The mask looks at the low two bits only: 01h gives 1, while the 80h of a local drive gives 0.
  EXPECT_EQ(flags['N' - 'A'] & 3, 1);
  EXPECT_EQ(flags['C' - 'A'] & 3, 0);
  EXPECT_EQ(flags['Q' - 'A'], 0);
}

TEST(Disk, HasNoCdromListOrNetworkTableWithoutSuchDrives) {
  DosDrives pc;
  // Starts at 9 so that the 0 below must have been written by the call.
  uint16_t count = 9, first = 9;
  CdRomInstallCheck(count, first);
  EXPECT_EQ(count, 0);
  std::array<uint8_t, 32> flags;
  EXPECT_FALSE(NetworkDriveFlags(flags));
}

TEST(Disk, ReportsFreeSpaceAsDosDoes) {
  constexpr uint64_t kGiB = 1ull << 30;
  // C: takes the host's figures, D: and E: are given theirs, and F: points at a host folder that
  // does not exist, so its free space must come back as -1.
  DosDrives pc({{.letter = 'C'},
                {.letter = 'D', .freeBytes = 100000, .sizeBytes = 1440000},
                {.letter = 'E', .freeBytes = 5 * kGiB, .sizeBytes = 8 * kGiB},
                {.letter = 'F', .hostDir = "/nonexistent/kvn-drive"}});
  DiskFreeInfo info;
  ASSERT_TRUE(GetDiskFree(4, info));
  EXPECT_EQ(info.bytesPerSector, 512);
  // 100000 / 512 is 195 whole clusters of one sector, and 195 * 512 = 99840.
  EXPECT_EQ(uint64_t(info.freeClusters) * info.sectorsPerCluster * 512, 99840u) << "whole clusters";
  EXPECT_EQ(DiskFree(4), 100000);
  EXPECT_EQ(DiskSize(4), 1440000);
  ASSERT_TRUE(GetDiskFree(5, info));
  // The largest answer is 65534 clusters of 64 sectors, 2,147,418,112 bytes, just under 2 GiB.
  EXPECT_LE(uint64_t(info.totalClusters) * info.sectorsPerCluster * 512, 2 * kGiB) << "36h stops at 2 GB";
  EXPECT_EQ(DiskFree(5), int64_t(5 * kGiB)) << "unless the drive says";
  ASSERT_TRUE(GetDiskFree(3, info));
  EXPECT_LE(DiskSize(3), int64_t(2 * kGiB));
  EXPECT_GT(DiskSize(3), 0);
  EXPECT_EQ(DiskFree(6), -1);
  EXPECT_EQ(DiskFree(17), -1);
  EXPECT_FALSE(GetDiskFree(17, info));
}

// The sizes follow from the cluster counts: 354 * 1024 = 362,496 for Floppy360 and 2847 * 512 =
// 1,457,664 for Floppy1440.
TEST(Disk, AFloppyWithoutSizeIsItsRealDiskLessItsFiles) {
  // clang-format off
  // type                    sectors per cluster  size as DOS reports it
  const struct { DriveType type; uint16_t spc; int64_t size; } kCases[] = {
    {DriveType::Floppy360,   2,                   362'496},
    {DriveType::Floppy720,   2,                   730'112},
    {DriveType::Floppy1200,  1,                   1'213'952},
    {DriveType::Floppy1440,  1,                   1'457'664},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.type));
    DosDrives pc({{.letter = 'C'}, {.letter = 'A', .type = c.type}});
    DiskFreeInfo info;
    ASSERT_TRUE(GetDiskFree(1, info));
    EXPECT_EQ(info.sectorsPerCluster, c.spc);
    EXPECT_EQ(DiskSize(1), c.size);
    EXPECT_EQ(DiskFree(1), c.size) << "an empty disk";
    // A file of 1000 bytes, a directory and a byte in it: one cluster each
    // at least, the file as many as its size needs.
    pc.Write('A', "notes.txt", std::string(1000, 'n'));
    pc.Write('A', "sub/one", "1");
    int64_t cluster = int64_t(c.spc) * 512;
    // The 2 is one cluster for the directory and one for the byte in it; the root's own entries
    // cost nothing. With 1024-byte clusters the total is 1 + 2 = 3, with 512-byte ones 2 + 2 = 4.
    EXPECT_EQ(DiskFree(1), c.size - cluster * ((1000 + cluster - 1) / cluster + 2));
    EXPECT_EQ(DiskSize(1), c.size);
  }

  // A disk's worth of files leaves nothing free, however much more there is.
  DosDrives pc({{.letter = 'C'},
                {.letter = 'A', .type = DriveType::Floppy1440},
                {.letter = 'B', .type = DriveType::Floppy1440, .freeBytes = 5'000'000},
                {.letter = 'D', .type = DriveType::Floppy1440, .freeBytes = 1000, .sizeBytes = 5'000'000}});
  pc.Write('A', "big.bin", "");
  // truncate sets the length without writing data, which is enough because the count goes by file
  // size: 5860 clusters against the disk's 2847.
  ASSERT_EQ(truncate(pc.HostPath('A', "big.bin").c_str(), 3'000'000), 0);
  EXPECT_EQ(DiskFree(1), 0);
  EXPECT_EQ(DiskSize(1), 1'457'664);
  EXPECT_EQ(DiskFree(2), 1'457'664) << "free= is no more than the disk holds";
  EXPECT_EQ(DiskSize(4), 5'000'000) << "size= says otherwise";
  // With a size given, the free figure is returned as it stands and not rounded down to 512.
  EXPECT_EQ(DiskFree(4), 1000);
}

TEST(Disk, ReadsTheVolumeLabel) {
  // The label is exactly 11 characters long, the most that is returned, so it must come back
  // whole.
  DosDrives pc({{.letter = 'C', .label = "SYSTEM DISK"}, {.letter = 'D'}});
  std::string label;
  ASSERT_EQ(GetVolumeLabel(3, label), 0);
  EXPECT_EQ(label, "SYSTEM DISK");
  EXPECT_EQ(GetVolumeLabel(4, label), kNoMoreFiles);
  EXPECT_EQ(GetVolumeLabel(9, label), kInvalidDrive);
}

}  // namespace
}  // namespace pc
