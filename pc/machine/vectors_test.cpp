#include "pc/machine/vectors.h"

#include <gtest/gtest.h>

#include "pc/internal/machine/vectors_internal.h"
#include "tests/kit/test_pc.h"

namespace {

bool PointsAtService(pc::FarPtr p) { return !p.IsNull() && pc::PeekB(p.seg, p.off) != 0xCF; }

TEST(Vectors, TheRomHoldsAServiceForEachDeviceThePcHas) {
  struct Case {
    bool ems, mouse;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    testkit::TestPc pc({.emsPages = c.ems ? 16u : 0u, .mouse = c.mouse});
    for (uint8_t v : {0x10, 0x16, 0x21, 0x24, 0x2F})
      EXPECT_TRUE(PointsAtService(pc::GetIntVec(v))) << std::hex << int(v);
    EXPECT_EQ(PointsAtService(pc::GetIntVec(0x67)), c.ems) << "EMS " << c.ems;
    EXPECT_EQ(pc::GetIntVec(0x67).IsNull(), !c.ems);
    EXPECT_EQ(PointsAtService(pc::GetIntVec(0x33)), c.mouse) << "mouse " << c.mouse;
    if (c.ems) {
      pc::FarPtr emm = pc::GetIntVec(0x67);
      std::string name;
      for (int i = 0; i < 8; ++i) name += char(pc::PeekB(emm.seg, uint16_t(0x0A + i)));
      EXPECT_EQ(name, "EMMXXXX0") << "the driver's header sits in the vector's segment";
    }
    EXPECT_TRUE(pc::GetIntVec(0x60).IsNull()) << "no service, no vector";
  }
}

TEST(Vectors, ABreakIsNotedByTheRunTimeAndHandedBackAroundAChild) {
  testkit::TestPc pc;
  pc::FarPtr runTime1B = pc::GetIntVec(0x1B), runTime23 = pc::GetIntVec(0x23);
  pc::internal::RaiseInterrupt(0x23);
  pc::internal::RaiseInterrupt(0x1B);
  // Both vectors feed one count, so two interrupts give two breaks and the third call finds none.
  EXPECT_TRUE(pc::TakeBreak());
  EXPECT_TRUE(pc::TakeBreak());
  EXPECT_FALSE(pc::TakeBreak());

  pc::HandBackBreakVectors();
  EXPECT_EQ(pc::GetIntVec(0x1B), pc::RomIret()) << "the BIOS's own does nothing";
  EXPECT_NE(pc::GetIntVec(0x23), runTime23);
  // Only 1Bh is raised while the vectors are handed back; 23h now leads to DOS's handler, which
  // ends the program.
  pc::internal::RaiseInterrupt(0x1B);
  EXPECT_FALSE(pc::TakeBreak());
  pc::TakeOverBreakVectors();
  EXPECT_EQ(pc::GetIntVec(0x1B), runTime1B);
  EXPECT_EQ(pc::GetIntVec(0x23), runTime23);
}

TEST(Vectors, AHandlerOfTheProgramRoundTripsThroughTheTable) {
  testkit::TestPc pc;
  int calls = 0;
  // Adding the vector number shows in one value that the handler ran once and was told 1Bh.
  pc::FarPtr mine = pc::AddInterruptHandler([&](uint8_t v) { calls += v; });
  ASSERT_FALSE(mine.IsNull());
  pc::FarPtr old = pc::GetIntVec(0x1B);
  pc::SetIntVec(0x1B, mine);
  EXPECT_EQ(pc::PeekW(0, 0x1B * 4), mine.off) << "the vector is bytes in low memory";
  EXPECT_EQ(pc::PeekW(0, 0x1B * 4 + 2), mine.seg);
  pc::internal::RaiseInterrupt(0x1B);
  EXPECT_EQ(calls, 0x1B);

  // A handler of the program's own that is a bare IRET ignores the break.
  pc::FarPtr handler = pc::GetMem(16);
  pc::PokeB(handler.seg, handler.off, 0xCF);
  pc::SetIntVec(0x1B, handler);
  // The address belongs to no installed handler, so the call is judged by the byte found there,
  // and an IRET counts as handled.
  EXPECT_TRUE(pc::CallInterrupt(0x1B));
  EXPECT_EQ(calls, 0x1B);

  pc::SetIntVec(0x1B, old);
  pc::internal::RaiseInterrupt(0x1B);
  EXPECT_TRUE(pc::TakeBreak());
  pc::RemoveInterruptHandler(mine);
  pc::SetIntVec(0x1B, mine);
  pc::internal::RaiseInterrupt(0x1B);
  EXPECT_EQ(calls, 0x1B) << "a removed handler is an IRET";
}

}  // namespace

namespace {

TEST(VectorsDeathTest, ABreakThroughDosOwnHandlerEndsTheProgram) {
  // The threadsafe style runs the test binary anew for the child process instead of carrying on
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement leaves with 9 if the interrupt returns, so exit code 0 shows that DOS's handler
  // ended the program.
  EXPECT_EXIT(
      {
        testkit::TestPc pc;
        pc::HandBackBreakVectors();  // as around a child: DOS's handler is back
        pc::internal::RaiseInterrupt(0x23);
        std::exit(9);  // not reached
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
