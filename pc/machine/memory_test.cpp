#include "pc/machine/memory.h"
#include "pc/dos/memory_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/boot/boot.h"
#include "pc/machine/console.h"
#include "tests/kit/test_pc.h"

namespace {

TEST(Memory, BootLaysOutEnvironmentPrefixAndHeapInsideConventionalMemory) {
  testkit::TestPc pc({.memoryKB = 256, .imageBytes = 64 * 1024});
  uint16_t psp = pc::PrefixSeg();
  ASSERT_NE(psp, 0);
  uint16_t env = pc::PeekW(psp, 0x2C);
  EXPECT_EQ(pc::PeekB(uint16_t(env - 1), 0), 'M') << "the environment's block comes first";
  EXPECT_LT(env, psp);
  EXPECT_EQ(pc::PeekB(uint16_t(psp - 1), 0), 'Z');
  // The sum is done in int, so it cannot wrap at 16 bits. 256 KB is 16384 paragraphs, and the
  // block's size is that top less the prefix segment.
  EXPECT_EQ(psp + pc::PeekW(uint16_t(psp - 1), 3), 256 * 64) << "the block reaches the top of memory";
  EXPECT_EQ(pc::PeekW(0x40, 0x13), 256);
  EXPECT_EQ(pc::HeapEnd().Linear(), 256u * 1024);
  EXPECT_GE(pc::HeapOrg().Linear(), (psp + 0x10) * 16u + 64 * 1024);
  EXPECT_EQ(pc::MemAvail(), pc::HeapEnd().Linear() - pc::HeapOrg().Linear());
  EXPECT_EQ(pc::MaxAvail(), pc::MemAvail());
  EXPECT_EQ(pc::GetDta(), (pc::FarPtr{psp, 0x80}));
  EXPECT_FALSE(pc::XmsPresent());
}

TEST(Memory, BootRefusesAProgramThatDoesNotFit) {
  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = "/"}};
  options.machine.memoryKB = 64;
  // The image alone takes 6400 paragraphs and the PC has 1024, so the refusal does not depend on
  // the size of the host's environment.
  options.imageBytes = 100 * 1024;
  std::string error;
  EXPECT_FALSE(pc::Boot(std::move(options), error));
  EXPECT_NE(error.find("DOSMEMORY"), std::string::npos) << error;
  EXPECT_FALSE(pc::Booted());

  // The figure the line names is what the program needs, DOS and its
  // environment included: just below it the PC refuses, at it the PC boots.
  auto boot = [](unsigned kb, std::string& why) {
    pc::BootOptions small;
    small.machine.drives = {{.letter = 'C', .hostDir = "/"}};
    small.machine.memoryKB = kb;
    small.imageBytes = 200 * 1024;
    // A fixed environment and program path keep the need the same on each call; with no host
    // strings given, the size would come from the environment of the test process.
    small.hostEnvironment = {"PATH=/usr/bin", "HOME=/"};
    small.programPath = "/KVN.EXE";
    bool booted = pc::Boot(std::move(small), why);
    // Shut down after a refusal as well, so that the next call starts from a PC that is not
    // booted.
    pc::Shutdown();
    return booted;
  };
  ASSERT_FALSE(boot(210, error));
  size_t at = error.find("at least ");
  ASSERT_NE(at, std::string::npos) << error;
  // The searched text is 9 characters long, and stoul stops at the space before KB.
  unsigned needed = unsigned(std::stoul(error.substr(at + 9)));
  EXPECT_GT(needed, 210u) << error;
  std::string ignored;
  // The figure is rounded up to whole KB of 64 paragraphs. A need of 13500 paragraphs gives 211:
  // 210 KB has only 13440, 211 KB has 13504.
  EXPECT_FALSE(boot(needed - 1, ignored)) << needed;
  EXPECT_TRUE(boot(needed, ignored)) << needed << ": " << ignored;
}

TEST(Heap, AllocationsThatDoNotFitFailAndFreedBlocksAreReused) {
  testkit::TestPc pc({.memoryKB = 128, .imageBytes = 16 * 1024});
  uint32_t total = pc::MemAvail();
  EXPECT_TRUE(pc::GetMem(total + 1).IsNull());
  EXPECT_TRUE(pc::GetMem(0xFFFFFFFFu).IsNull());

  pc::FarPtr a = pc::GetMem(1000), b = pc::GetMem(3000), c = pc::GetMem(500);
  ASSERT_FALSE(a.IsNull() || b.IsNull() || c.IsNull());
  EXPECT_EQ(b.Linear(), a.Linear() + 1000);
  EXPECT_EQ(pc::MemAvail(), total - 4504);  // 500 rounds up to 504
  ASSERT_TRUE(pc::FreeMem(b, 3000));
  EXPECT_EQ(pc::MemAvail(), total - 1504);
  EXPECT_EQ(pc::MaxAvail(), total - 4504) << "the hole is smaller than the space above";
  pc::FarPtr d = pc::GetMem(2000);
  EXPECT_EQ(d.Linear(), b.Linear()) << "first fit takes the hole";
  ASSERT_TRUE(pc::FreeMem(c, 500));
  ASSERT_TRUE(pc::FreeMem(d, 2000));
  ASSERT_TRUE(pc::FreeMem(a, 1000));
  EXPECT_EQ(pc::MemAvail(), total);
  EXPECT_EQ(pc::MaxAvail(), total) << "neighbours join again";
  EXPECT_EQ(pc::HeapPtr(), pc::HeapOrg());

  pc::FarPtr all = pc::GetMem(total);
  EXPECT_FALSE(all.IsNull());
  EXPECT_TRUE(pc::GetMem(8).IsNull());
  EXPECT_EQ(pc::MemAvail(), 0u);
}

TEST(Heap, FreeingWhatIsNotABlockInUseChangesNothing) {
  testkit::TestPc pc({.memoryKB = 128, .imageBytes = 16 * 1024});
  pc::FarPtr a = pc::GetMem(64), b = pc::GetMem(64);
  ASSERT_TRUE(pc::FreeMem(a, 64));
  uint32_t before = pc::MemAvail();
  struct Case {
    const char* what;
    pc::FarPtr p;
    uint32_t size;
  };
  const Case cases[] = {
      {"null", {}, 64},
      {"already free", a, 64},
      {"part of a free block", {a.seg, uint16_t(a.off + 8)}, 8},
      {"beyond the used heap", pc::HeapPtr(), 8},
      {"below the heap", {pc::PrefixSeg(), 0}, 16},
      {"misaligned", {b.seg, uint16_t(b.off + 3)}, 8},
      {"too long", b, 4096},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(pc::FreeMem(c.p, c.size)) << c.what;
    EXPECT_EQ(pc::MemAvail(), before) << c.what;
  }
  EXPECT_TRUE(pc::FreeMem(b, 64));
}

TEST(DosBlocks, AShrinkReleasesMemoryUntilTheBlockGrowsBack) {
  testkit::TestPc pc({.memoryKB = 256, .imageBytes = 32 * 1024});
  uint16_t psp = pc::PrefixSeg();
  uint16_t size = pc::PeekW(uint16_t(psp - 1), 3);
  uint16_t seg = 0, largest = 0, hole = 0;
  // What the environment did not need is free below the program.
  ASSERT_EQ(pc::DosAllocate(0xFFFF, seg, largest), 8);
  // The failed request has just reported the largest free block, so asking for exactly that size
  // takes all of it. The count is passed by value, so the same variable can also receive the
  // result.
  ASSERT_EQ(pc::DosAllocate(largest, hole, largest), 0);
  EXPECT_LT(hole, psp);
  EXPECT_EQ(pc::DosAllocate(1, seg, largest), 8) << "the program holds all the rest";
  EXPECT_EQ(largest, 0);

  uint32_t heapBefore = pc::MemAvail();
  // 0x900 paragraphs cover the prefix (0x10) and the image (0x800) and leave 0xF0, or 3840 bytes,
  // for the heap.
  ASSERT_EQ(pc::DosResizeBlock(psp, 0x900, largest), 0);
  EXPECT_EQ(pc::PeekW(uint16_t(psp - 1), 3), 0x900);
  EXPECT_LT(pc::MemAvail(), heapBefore) << "the heap ends with the block";
  EXPECT_EQ(pc::DosAllocate(0xFFFF, seg, largest), 8);
  // One of the released paragraphs becomes the control block of the new free block.
  EXPECT_EQ(largest, size - 0x900 - 1);
  ASSERT_EQ(pc::DosAllocate(0x100, seg, largest), 0);
  EXPECT_EQ(seg, psp + 0x900 + 1);
  pc::PokeB(seg, 0, 0x55);  // the new owner may write it

  // Growing needs free memory directly above the block, and the 0x100 paragraphs just allocated
  // lie there. The largest possible size is therefore the current one.
  EXPECT_EQ(pc::DosResizeBlock(psp, size, largest), 8) << "someone holds the memory above";
  EXPECT_EQ(largest, 0x900);
  ASSERT_EQ(pc::DosFreeBlock(seg), 0);
  // Both free pieces above must be absorbed, along with their control blocks, for the old size and
  // the last-block mark to return.
  ASSERT_EQ(pc::DosResizeBlock(psp, size, largest), 0);
  EXPECT_EQ(pc::PeekW(uint16_t(psp - 1), 3), size);
  EXPECT_EQ(pc::PeekB(uint16_t(psp - 1), 0), 'Z');
  EXPECT_EQ(pc::MemAvail(), heapBefore);
}

TEST(DosBlocks, BadBlocksAreRefused) {
  testkit::TestPc pc({.memoryKB = 256, .imageBytes = 32 * 1024});
  uint16_t psp = pc::PrefixSeg(), largest = 0, seg = 0, hole = 0;
  pc::DosAllocate(0xFFFF, seg, largest);
  ASSERT_EQ(pc::DosAllocate(largest, hole, largest), 0);
  ASSERT_EQ(pc::DosResizeBlock(psp, 0x900, largest), 0);
  ASSERT_EQ(pc::DosAllocate(0x10, seg, largest), 0);
  struct Case {
    const char* what;
    uint16_t segment;
  };
  const Case cases[] = {
      {"not a block", uint16_t(seg + 1)},
      {"a free block", uint16_t(seg + 0x11)},
      {"the program's own block", psp},
      {"segment zero", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::DosFreeBlock(c.segment), 9) << c.what;
  EXPECT_EQ(pc::DosResizeBlock(uint16_t(seg + 1), 1, largest), 9);
  ASSERT_EQ(pc::DosFreeBlock(seg), 0);
  EXPECT_EQ(pc::DosFreeBlock(seg), 9) << "freed twice";

  pc::PokeB(uint16_t(psp - 1), 0, 'X');
  EXPECT_EQ(pc::DosAllocate(1, seg, largest), 7) << "a broken chain is reported";
  pc::PokeB(uint16_t(psp - 1), 0, 'M');
}

}  // namespace
