#include "pc/mouse/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/video/video.h"
#include "tests/kit/test_pc.h"

namespace pc {
namespace {

TEST(Mouse, ResetReportsTheDriverAndPutsThePointerHiddenInTheCentre) {
  for (bool present : {true, false}) {
    testkit::TestPc pc({.mouse = present});
    // Starts at a value neither case expects, so the 0 wanted without a driver also proves that
    // MouseReset wrote it.
    int buttons = -1;
    EXPECT_EQ(MouseReset(buttons), present);
    EXPECT_EQ(MousePresent(), present);
    EXPECT_EQ(buttons, present ? 3 : 0);
    EXPECT_FALSE(MouseVisible());
    MouseShow();
    EXPECT_EQ(MouseVisible(), present);
    if (present) {
      MouseStatus status = MouseGetStatus();
      // The centre of 25 rows and 80 columns, counted from 0: 25 / 2 = 12 and 80 / 2 = 40.
      EXPECT_EQ(status.row, 12);
      EXPECT_EQ(status.col, 40);
    }
  }
}

TEST(Mouse, CountsHidesAndShowsAndNeverGoesAboveShown) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  // With 0 as shown and -1 as the count after a reset, these four calls give 0, -1, -2, -1: still
  // hidden until one more show.
  MouseShow();
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(MouseVisible()) << "two hides need two shows";
  MouseShow();
  EXPECT_TRUE(MouseVisible());
  // The pointer is visible already. Were this show counted, the single hide after it would not be
  // enough.
  MouseShow();
  MouseHide();
  EXPECT_FALSE(MouseVisible()) << "shows beyond visible are not counted";
}

TEST(Mouse, QueuesPressesAndReleasesWithTheButtonsHeld) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  pc.Press(3, 5, button::kLeft);
  pc.Press(3, 5, button::kRight);
  pc.MoveMouse(7, 9);
  pc.Release(7, 9, button::kLeft);
  pc.Release(7, 9, button::kRight);
  struct Want {
    MouseEvent::Kind kind;
    uint8_t button, buttons;
    int row, col;
  };
  const Want kWant[] = {
      {MouseEvent::Press, button::kLeft, 1, 2, 4},
      {MouseEvent::Press, button::kRight, 3, 2, 4},
      {MouseEvent::Release, button::kLeft, 2, 6, 8},
      {MouseEvent::Release, button::kRight, 0, 6, 8},
  };
  std::vector<MouseEvent> got;
  uint8_t heldAfter[5] = {};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(WaitForInput(-1));
    heldAfter[i] = MouseGetStatus().buttons;
    MouseEvent e;
    while (MouseNextEvent(e)) got.push_back(e);
  }
  EXPECT_EQ(heldAfter[1], button::kLeft | button::kRight) << "both held together";
  EXPECT_EQ(heldAfter[2], button::kLeft | button::kRight) << "held while moving";
  EXPECT_EQ(MouseGetStatus().row, 6);
  ASSERT_EQ(got.size(), 4u) << "moves are not queued";
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, kWant[i].kind) << i;
    EXPECT_EQ(got[i].button, kWant[i].button) << i;
    EXPECT_EQ(got[i].buttons, kWant[i].buttons) << i;
    EXPECT_EQ(got[i].row * 100 + got[i].col, kWant[i].row * 100 + kWant[i].col) << i;
  }
  EXPECT_EQ(headless::StarvedWaits(), 0);
}

TEST(Mouse, TakesAScriptedClickInOneWaitAndADragStepByStep) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  pc.Click(2, 2);
  pc.Press(3, 3);
  pc.MoveMouse(4, 4);
  pc.Release(4, 4);
  const struct {
    size_t events;
    uint8_t held;
  } kSteps[] = {{2, 0}, {1, 1}, {0, 1}, {1, 0}};
  for (const auto& s : kSteps) {
    ASSERT_TRUE(WaitForInput(-1));
    size_t n = 0;
    MouseEvent e;
    while (MouseNextEvent(e)) ++n;
    EXPECT_EQ(n, s.events);
    EXPECT_EQ(MouseGetStatus().buttons, s.held);
  }
}

TEST(Mouse, KeepsThePointerInsideItsRange) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  MouseSetRange(20, 70, 5, 10);  // reversed limits are swapped
  MouseSetPosition(0, 0);
  EXPECT_EQ(MouseGetStatus().row, 5);
  EXPECT_EQ(MouseGetStatus().col, 10);
  pc.Click(25, 80);
  WaitForInput(-1);
  MouseEvent e;
  ASSERT_TRUE(MouseNextEvent(e));
  EXPECT_EQ(e.row, 20);
  EXPECT_EQ(e.col, 70);
  MouseSetRange(-5, -5, 100, 200);
  MouseSetPosition(99, 99);
  EXPECT_EQ(MouseGetStatus().row, 24);
  EXPECT_EQ(MouseGetStatus().col, 79);
}

TEST(Mouse, CallsTheProgramsHookUntilItIsRemovedOrTheDriverReset) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  int calls = 0;
  auto step = [] {
    WaitForInput(-1);
    MouseClearEvents();
  };
  MouseSetHook([&](const MouseEvent&) { ++calls; });
  pc.Click(1, 1);
  step();
  EXPECT_EQ(calls, 2) << "a click is a press and a release in one wait";
  MouseHook saved = MouseGetHook();
  MouseSetHook(nullptr);  // around a child
  pc.Click(1, 1);
  step();
  EXPECT_EQ(calls, 2);
  MouseSetHook(saved);
  pc.Press(1, 1);
  step();
  EXPECT_EQ(calls, 3);
  MouseReset(buttons);
  EXPECT_FALSE(MouseGetHook());
  EXPECT_EQ(headless::StarvedWaits(), 0);
}

TEST(Mouse, DrawsTheTextPointerOverTheScreenNeverIntoIt) {
  testkit::TestPc pc;
  int buttons;
  MouseReset(buttons);
  SetVideoMode(3);
  ScreenCells()[(4 * 80 + 9) * 2] = 'Q';
  ScreenCells()[(4 * 80 + 9) * 2 + 1] = 0x1E;
  MouseSetPosition(4, 9);
  MouseSetTextPointer(0x0000, 0x4F1E);
  EXPECT_EQ(headless::ShownCell(4, 9), 0x1E51) << "hidden: the cell itself";
  MouseShow();
  EXPECT_EQ(headless::ShownCell(4, 9), 0x4F1E);
  MouseSetTextPointer(0x77FF, 0x7700);  // the driver's default: colours inverted
  EXPECT_EQ(headless::ShownCell(4, 9), 0x6151);
  EXPECT_EQ(pc.Char(5, 10), 'Q');
  EXPECT_EQ(pc.Attr(5, 10), 0x1E);
}

}  // namespace
}  // namespace pc
