/*
 * Checks the BIOS key ring from both sides: through the service calls, and through the head and
 * tail words that programs change themselves. Input comes from the headless console as scripted
 * keys, raw terminal bytes or a wait hook, and passes through the queue of waiting keys into the
 * ring. Each test starts its own TestPc before touching any of this. A StarvedWaits count of zero
 * shows that no read ran out of input and was given a substitute Esc.
 */
#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

#include "pc/console/headless.h"
#include "pc/internal/bios/input.h"
#include "pc/internal/bios/keyboard_state.h"
#include "pc/machine/clock.h"
#include "pc/machine/memory.h"
#include "pc/machine/vectors.h"
#include "pc/mouse/mouse.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

// Head and Tail read the raw words, without the check and reset that the keyboard services apply
// to bad pointers.
uint16_t Head() { return PeekW(kBiosSeg, kKbdHead); }
uint16_t Tail() { return PeekW(kBiosSeg, kKbdTail); }

// The ring has (003Eh - 001Eh) / 2 = 16 places, but equal head and tail mean empty, so one place
// must stay free and 15 keys fit.
TEST(BiosKeyboard, HoldsFifteenKeysInItsRingAndDropsTheSixteenth) {
  testkit::TestPc pc;
  EXPECT_EQ(Head(), 0x001E);
  EXPECT_EQ(Tail(), 0x001E);
  for (uint16_t k = 0; k < 15; ++k) EXPECT_TRUE(StuffKey(uint16_t(0x1E61 + k))) << k;
  EXPECT_FALSE(StuffKey(0x2C7A));
  EXPECT_EQ(Tail(), 0x001E + 15 * 2);
  EXPECT_EQ(PeekW(kBiosSeg, 0x001E), 0x1E61) << "the first key sits at the buffer's start";
  for (uint16_t k = 0; k < 15; ++k) EXPECT_EQ(ReadKey(), 0x1E61 + k);
  // The ring wraps: head and tail go round past 003Dh back to 001Eh.
  for (int round = 0; round < 40; ++round) {
    // Both pointers stand at 003Ch when the rounds begin, so the first key lands in the last place
    // and the second at 001Eh. The 80 keys go round the 16 places five times.
    ASSERT_TRUE(StuffKey(uint16_t(round)));
    ASSERT_TRUE(StuffKey(uint16_t(round + 100)));
    uint16_t peeked = 0;
    ASSERT_TRUE(PeekKey(peeked));
    EXPECT_EQ(peeked, round);
    EXPECT_EQ(ReadKey(), round);
    EXPECT_EQ(ReadKey(), round + 100);
    ASSERT_GE(Head(), 0x001E);
    ASSERT_LT(Head(), 0x003E);
  }
  EXPECT_EQ(headless::StarvedWaits(), 0);
}

TEST(BiosKeyboard, FollowsHeadAndTailWordsThatTheProgramWrites) {
  testkit::TestPc pc;
  StuffKey(0x1E61);
  StuffKey(0x3062);
  // Copying the low byte is enough, because each offset in the ring has a high byte of zero.
  PokeB(kBiosSeg, kKbdHead, PeekB(kBiosSeg, kKbdTail));  // the flush programs do
  EXPECT_FALSE(KeyPressed());
  // Pointers outside the ring are never followed.
  const uint16_t kBad[][2] = {{0x0000, 0x0002}, {0x001F, 0x0021}, {0x003E, 0x001E}, {0xFFFE, 0x001E}};
  // The pairs cover offsets below the ring, odd offsets inside it, and heads at or past its end.
  // KeyPressed resets both words to 001Eh, so the key stuffed next is the one read back.
  for (const auto& bad : kBad) {
    PokeW(kBiosSeg, kKbdHead, bad[0]);
    PokeW(kBiosSeg, kKbdTail, bad[1]);
    EXPECT_FALSE(KeyPressed()) << bad[0] << " " << bad[1];
    EXPECT_TRUE(StuffKey(0x011B));
    EXPECT_EQ(ReadKey(), 0x011B);
  }
}

TEST(BiosKeyboard, GivesScriptedKeysOneAtATimeAsTheProgramWaits) {
  testkit::TestPc pc;
  pc.Type("yn");
  EXPECT_FALSE(KeyPressed()) << "a poll does not take from the script";
  EXPECT_EQ(ReadKey(), 0x1579);
  // Only the ring is emptied here; "n" is still in the script and survives.
  PokeB(kBiosSeg, kKbdHead, PeekB(kBiosSeg, kKbdTail));  // type-ahead thrown away
  EXPECT_EQ(ReadKey(), 0x316E) << "the next key came only with the next wait";
  EXPECT_EQ(headless::StarvedWaits(), 0);
  EXPECT_EQ(ReadKey(), 0x011B) << "a starved wait gets Esc";
  EXPECT_EQ(headless::StarvedWaits(), 1);
}

// ReadKey looks for a key in the ring after each wait and waits again if there is none.
// WaitForInput differs: it also returns true for a queued mouse event.
TEST(BiosKeyboard, ReadKeyWaitsForAKeyWhileMouseEventsStayQueued) {
  testkit::TestPc pc;
  pc.Click(5, 5);
  pc.Click(6, 6);
  pc.Type("a");
  // The mouse events reach the driver's queue; the BIOS read passes them by
  // and still comes back with the key, without starving.
  EXPECT_EQ(ReadKey(), 0x1E61);
  EXPECT_EQ(headless::StarvedWaits(), 0);
  MouseEvent event;
  EXPECT_TRUE(MouseNextEvent(event)) << "the events are left for the mouse's reader";
}

TEST(BiosKeyboard, TimedWaitsLetVirtualTimePassAndTheHookFeedsMore) {
  testkit::TestPc pc;
  uint64_t start = NowMs();
  EXPECT_FALSE(WaitForInput(500));
  EXPECT_EQ(NowMs() - start, 500u);
  int calls = 0;
  headless::SetWaitHook([&] {
    // The first timed wait calls the hook without getting a key and runs out; the second call
    // supplies one.
    if (++calls == 2) pc.Key(0x4800);
    return true;
  });
  EXPECT_FALSE(WaitForInput(100));
  EXPECT_TRUE(WaitForInput(100));
  EXPECT_EQ(ReadKey(), 0x4800);
  EXPECT_EQ(headless::StarvedWaits(), 0);
}

TEST(BiosKeyboard, TerminalBytesGoThroughTheDecoderAndAFloodWaitsForRoom) {
  testkit::TestPc pc;
  // The first three bytes form one key. The last Esc could be the start of another sequence, so
  // only a timeout can settle it.
  headless::PushTerminalBytes("\x1b[A\x1b");
  EXPECT_TRUE(WaitForInput(-1));
  EXPECT_EQ(ReadKey(), 0x4800);
  EXPECT_EQ(ReadKey(), 0x011B) << "the lone Esc at the end timed out";
  // A paste far larger than the buffer: the buffer holds 15 of it at most,
  // the rest comes in order as the buffer drains, nothing is lost.
  std::string paste;
  for (int i = 0; i < 200; ++i) paste += char('a' + i % 26);
  // An unknown escape sequence and two bytes that are invalid in UTF-8 precede the Enter, which
  // shows that decoding recovers after them.
  headless::PushTerminalBytes(paste + "\x1b[999;999;999z\xff\xfe\r");
  EXPECT_TRUE(WaitForInput(-1));
  EXPECT_EQ(internal::KeysBuffered(), 15);
  // In a full ring the tail is one place behind the head. Two keys were read before, so the head
  // is at 0022h and the tail has wrapped to 0020h.
  EXPECT_EQ(Tail(), Head() == 0x001E ? 0x003C : Head() - 2);
  std::string got;
  // Each read frees one place, and the next peek fills it from the waiting keys before it looks at
  // the ring.
  for (uint16_t code = 0; PeekKey(code);) {
    ASSERT_LE(internal::KeysBuffered(), 15);
    code = ReadKey();
    got += char(code);
  }
  EXPECT_EQ(got, paste + "\r") << "the garbage sequences are dropped";
  EXPECT_EQ(headless::StarvedWaits(), 0);
}

TEST(BiosKeyboard, AFlushDropsTheBufferAndTheKeysWaitingBehindIt) {
  testkit::TestPc pc;
  headless::PushTerminalBytes(std::string(40, 'x'));
  headless::PushTerminalBytes("y");
  EXPECT_TRUE(WaitForInput(-1));
  ASSERT_EQ(internal::KeysBuffered(), 15);
  // The wait took in only the first push: 15 keys in the ring and 25 waiting make 40, with "y"
  // still to come.
  ASSERT_EQ(internal::KeysWaiting(), 25u);
  PokeB(kBiosSeg, kKbdHead, PeekB(kBiosSeg, kKbdTail));
  // Without this call the next peek would move the 25 waiting keys into the emptied ring.
  DropWaitingKeys();
  EXPECT_EQ(internal::KeysWaiting(), 0u);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x1579) << "what is typed after the flush comes";
  // Past the limit the keyboard drops what it cannot hold.
  headless::PushTerminalBytes(std::string(internal::kWaitingKeysLimit + 100, 'x'));
  EXPECT_TRUE(WaitForInput(-1));
  EXPECT_EQ(internal::KeysBuffered(), 15);
  // Of the 100 keys above the limit, 15 found room in the ring and 85 were dropped.
  EXPECT_EQ(internal::KeysWaiting(), internal::kWaitingKeysLimit);
}

TEST(BiosKeyboard, WaitingKeysKeepTheirShiftAndLockStates) {
  testkit::TestPc pc;
  // 15 plain keys fill the buffer; Alt+x (ESC x), then Caps Lock
  // (Shift+F12), then a last key wait behind them.
  headless::PushTerminalBytes(std::string(15, 'a') + "\x1bx" + "\x1b[24;2~" + "b");
  EXPECT_TRUE(WaitForInput(-1));
  EXPECT_EQ(ShiftFlags() & (shift::kAlt | shift::kCapsLock), 0) << "not yet: those keys still wait";
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 0x1E61) << i;
  EXPECT_EQ(ReadKey(), 0x2D00);
  EXPECT_TRUE(ShiftFlags() & shift::kCapsLock) << "Caps Lock came after Alt+X, before b";
  EXPECT_EQ(ReadKey(), 0x3062);
  // The flags follow a key's move into the ring, not its reading: "b" came without modifiers and
  // cleared Alt.
  EXPECT_FALSE(ShiftFlags() & shift::kAlt);
}

TEST(BiosKeyboard, LockKeysToggleTheShiftFlagsAndInsTogglesInsert) {
  testkit::TestPc pc;
  // clang-format off
  const struct { uint16_t key; uint8_t bit; bool delivered; } kCases[] = {
    {0x8800, shift::kCapsLock,   false},   // Shift+F12
    {0x8A00, shift::kNumLock,    false},   // Ctrl+F12
    {0x8C00, shift::kScrollLock, false},   // Alt+F12
    {0x5200, shift::kInsert,     true},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // The first press sets the bit and the second clears it. A lock key leaves no code to read,
    // while Ins does both.
    for (bool on : {true, false}) {
      pc.Key(c.key);
      WaitForInput(-1);
      EXPECT_EQ(bool(ShiftFlags() & c.bit), on) << std::hex << c.key;
      uint16_t code = 0;
      EXPECT_EQ(PeekKey(code), c.delivered) << std::hex << c.key;
      if (c.delivered) {
        EXPECT_EQ(ReadKey(), c.key);
      }
    }
  }
  SetShiftFlags(shift::kCapsLock);
  EXPECT_EQ(PeekB(kBiosSeg, kShiftFlags), shift::kCapsLock);
}

TEST(BiosKeyboard, CtrlCAndCtrlBreakRaiseTheirInterrupts) {
  testkit::TestPc pc;
  // Clears any break left pending, so that the checks below see only their own.
  TakeBreak();
  pc.Key(0x2E03);
  EXPECT_EQ(ReadKey(), 0x2E03);
  EXPECT_TRUE(TakeBreak());
  headless::PushTerminalBytes("\x1c");  // Ctrl+\ stands for Ctrl+Break
  EXPECT_EQ(ReadKey(), 0x0000);
  EXPECT_TRUE(TakeBreak());
  // Taking the break also cleared it, so a second call finds none.
  EXPECT_FALSE(TakeBreak());
}

}  // namespace
}  // namespace pc
