/*
 * Checks that the virtual clock stands still between reads and moves by exactly the time waited or
 * added.
 */
#include "pc/machine/clock.h"

#include <gtest/gtest.h>

#include "pc/internal/machine/clock_internal.h"
#include "pc/machine/memory.h"
#include "pc/video/video.h"
#include "tests/kit/test_pc.h"

namespace {

uint32_t TicksInBda() { return pc::PeekW(0x40, 0x6C) | uint32_t(pc::PeekW(0x40, 0x6E)) << 16; }

TEST(Clock, TheVirtualClockMovesOnlyWhenTold) {
  testkit::TestPc pc;
  pc::internal::UseVirtualClock(true);
  uint64_t start = pc::NowMs();
  uint32_t ticks = pc::BiosTicks();
  EXPECT_EQ(pc::NowMs(), start);
  pc::Delay(500);
  EXPECT_EQ(pc::NowMs(), start + 500);
  pc::internal::AdvanceVirtualClock(10 * 1000);
  EXPECT_EQ(pc::NowMs(), start + 10500);
  uint32_t later = pc::BiosTicks();
  // 10.5 s at about 18.2 ticks a second make 191.2. Adding a day's 0x1800B0 ticks before the
  // modulo keeps the difference right when midnight falls in between.
  EXPECT_NEAR(double((later + 0x1800B0 - ticks) % 0x1800B0), 191.2, 1.0) << "18.2 ticks a second";
  EXPECT_EQ(TicksInBda(), later) << "the count is in the BIOS data area";
}

}  // namespace
