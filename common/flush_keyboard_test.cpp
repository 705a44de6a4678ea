#include "common/flush_keyboard.h"

#include <gtest/gtest.h>

#include "pc/bios/keyboard.h"
#include "pc/machine/memory.h"
#include "tests/kit/test_pc.h"

namespace common {
namespace {

TEST(FlushKeyboard, EmptiesTheBiosBufferInOneStep) {
  testkit::TestPc pc;
  for (char c : std::string("abc")) ASSERT_TRUE(pc::StuffKey(testkit::KeyFor(c)));
  uint16_t code = 0;
  ASSERT_TRUE(pc::PeekKey(code));
  FlushKeyboard();
  EXPECT_FALSE(pc::PeekKey(code));
  EXPECT_EQ(pc::PeekW(pc::kBiosSeg, pc::kKbdHead), pc::PeekW(pc::kBiosSeg, pc::kKbdTail));
  // The buffer works on from where it was emptied.
  ASSERT_TRUE(pc::StuffKey(testkit::KeyFor('z')));
  EXPECT_EQ(pc::ReadKey(), testkit::KeyFor('z'));
}

}  // namespace
}  // namespace common
