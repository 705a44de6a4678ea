#include "common/flush_keyboard.h"

#include <gtest/gtest.h>

#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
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

TEST(FlushKeyboard, AlsoDropsTheKeysWaitingForRoomInTheBuffer) {
  testkit::TestPc pc;
  // A paste of 40 keys: 15 in the buffer, 25 waiting behind it.
  pc::headless::PushTerminalBytes(std::string(40, 'x'));
  pc::headless::PushTerminalBytes("z");
  ASSERT_TRUE(pc::WaitForInput(-1));
  FlushKeyboard();
  uint16_t code = 0;
  EXPECT_FALSE(pc::PeekKey(code)) << "no waiting key moved into the emptied buffer";
  EXPECT_EQ(pc::ReadKey(), testkit::KeyFor('z'));
}

}  // namespace
}  // namespace common
