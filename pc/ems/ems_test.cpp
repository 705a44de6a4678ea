/*
 * Exercises the expanded-memory calls on a booted test PC, checking both the status codes and the
 * bytes seen through the page frame. Each test picks its pool size with emsPages and keeps the PC
 * in a local variable, so handles and mappings belong to that scope. Steps within a test build on
 * one another: later expectations depend on the pages mapped and bytes written before them.
 */
#include "pc/ems/ems.h"

#include <gtest/gtest.h>

#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace {

TEST(Ems, PagesMappedIntoTheFrameKeepWhatWasWrittenThroughIt) {
  testkit::TestPc pc({.emsPages = 8});
  ASSERT_TRUE(pc::EmsPresent());
  uint16_t frame = 0, free = 0, total = 0, handle = 0;
  ASSERT_EQ(pc::EmsPageFrame(frame), pc::kEmsOk);
  EXPECT_EQ(frame, 0xE000);
  ASSERT_EQ(pc::EmsAllocate(3, handle), pc::kEmsOk);
  ASSERT_EQ(pc::EmsPageCounts(free, total), pc::kEmsOk);
  EXPECT_EQ(free, 5);
  EXPECT_EQ(total, 8);

  // All three logical pages pass through physical page 0 in turn, each marked at its first and
  // last byte (page 2 gets A2h and B2h), so a remap that lost or mixed contents would show.
  for (uint16_t page = 0; page < 3; ++page) {
    ASSERT_EQ(pc::EmsMapPage(0, page, handle), pc::kEmsOk);
    pc::PokeB(frame, 0, uint8_t(0xA0 + page));
    pc::PokeB(frame, 0x3FFF, uint8_t(0xB0 + page));
  }
  ASSERT_EQ(pc::EmsMapPage(1, 1, handle), pc::kEmsOk);
  // Segments count 16-byte paragraphs, so 0x400 of them is 16384 bytes, one page further into the
  // frame.
  EXPECT_EQ(pc::PeekB(frame + 0x400, 0), 0xA1) << "page 1 in physical page 1";
  ASSERT_EQ(pc::EmsMapPage(0, 0, handle), pc::kEmsOk);
  EXPECT_EQ(pc::PeekB(frame, 0), 0xA0);
  EXPECT_EQ(pc::PeekB(frame, 0x3FFF), 0xB0);
  // Leaves page 2 in physical page 0, which is the mapping the save below records.
  ASSERT_EQ(pc::EmsMapPage(0, 2, handle), pc::kEmsOk);
  EXPECT_EQ(pc::PeekB(frame, 0x3FFF), 0xB2);

  ASSERT_EQ(pc::EmsSavePageMap(handle), pc::kEmsOk);
  EXPECT_EQ(pc::EmsSavePageMap(handle), pc::kEmsContextSaved);
  ASSERT_EQ(pc::EmsMapPage(0, 0, handle), pc::kEmsOk);
  // Offset 1 leaves the A0h mark at offset 0 intact.
  pc::PokeB(frame, 1, 0x77);
  ASSERT_EQ(pc::EmsRestorePageMap(handle), pc::kEmsOk);
  EXPECT_EQ(pc::PeekB(frame, 0), 0xA2) << "page 2 is back in physical page 0";
  // A successful restore uses up the saved map, so a second one finds none.
  EXPECT_EQ(pc::EmsRestorePageMap(handle), pc::kEmsNoContextSaved);
  // Restoring changes mappings, not contents: page 0 still holds 77h when seen at 3 * 0x400
  // paragraphs.
  ASSERT_EQ(pc::EmsMapPage(3, 0, handle), pc::kEmsOk);
  EXPECT_EQ(pc::PeekB(frame + 0xC00, 1), 0x77) << "written before the restore, kept";

  ASSERT_EQ(pc::EmsFree(handle), pc::kEmsOk);
  ASSERT_EQ(pc::EmsPageCounts(free, total), pc::kEmsOk);
  EXPECT_EQ(free, 8);
}

TEST(Ems, BadHandlesPagesAndCountsGetTheirErrorCodes) {
  testkit::TestPc pc({.emsPages = 4});
  uint16_t handle = 0, other = 0;
  ASSERT_EQ(pc::EmsAllocate(2, handle), pc::kEmsOk);
  struct Case {
    const char* what;
    uint8_t got, want;
  };
  // The calls run while the array is being filled, with 2 of 4 pages taken: 5 exceeds the total, 3
  // only the 2 left. The handle owns logical pages 0 and 1, so 2 is the first out of range.
  const Case cases[] = {
      {"zero pages", pc::EmsAllocate(0, other), pc::kEmsZeroPages},
      {"more than the PC has", pc::EmsAllocate(5, other), pc::kEmsTooManyPages},
      {"more than are free", pc::EmsAllocate(3, other), pc::kEmsNotEnoughPages},
      {"map with a bad handle", pc::EmsMapPage(0, 0, 77), pc::kEmsInvalidHandle},
      {"logical page past the handle", pc::EmsMapPage(0, 2, handle), pc::kEmsLogicalOutOfRange},
      {"physical page past the frame", pc::EmsMapPage(4, 0, handle), pc::kEmsPhysicalOutOfRange},
      {"free a bad handle", pc::EmsFree(77), pc::kEmsInvalidHandle},
      {"free the system handle", pc::EmsFree(0), pc::kEmsInvalidHandle},
      {"save a bad handle", pc::EmsSavePageMap(77), pc::kEmsInvalidHandle},
      {"restore a bad handle", pc::EmsRestorePageMap(77), pc::kEmsInvalidHandle},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  ASSERT_EQ(pc::EmsFree(handle), pc::kEmsOk);
  EXPECT_EQ(pc::EmsFree(handle), pc::kEmsInvalidHandle) << "freed twice";
}

TEST(Ems, NoManagerWithoutPagesAndNoHandleOutlivesThePc) {
  {
    testkit::TestPc pc({.emsPages = 0});
    // Starting at 1 lets the check for 0 prove that the failing call cleared the segment.
    uint16_t frame = 1, handle = 1;
    EXPECT_FALSE(pc::EmsPresent());
    EXPECT_EQ(pc::EmsPageFrame(frame), pc::kEmsNoManager);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(pc::EmsAllocate(1, handle), pc::kEmsNoManager);
  }
  {
    // This PC goes away with all 4 pages still allocated.
    testkit::TestPc pc({.emsPages = 4});
    uint16_t handle = 0;
    ASSERT_EQ(pc::EmsAllocate(4, handle), pc::kEmsOk);
  }
  testkit::TestPc pc({.emsPages = 4});
  uint16_t free = 0, total = 0, handles = 0;
  ASSERT_EQ(pc::EmsPageCounts(free, total), pc::kEmsOk);
  EXPECT_EQ(free, 4) << "the last PC's pages went with it";
  ASSERT_EQ(pc::EmsHandleCount(handles), pc::kEmsOk);
  EXPECT_EQ(handles, 1) << "only the system's own handle";
}

}  // namespace
