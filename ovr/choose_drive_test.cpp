/*
 * Runs the drive choice on a test PC with drives A, C and E and a 25-row terminal. Input comes
 * either from keys and clicks queued before the call or from a wait hook, which runs while the
 * window is open and so can read the screen with the window on it. The hooks refer to local
 * variables, so each is replaced or cleared before its test ends.
 */
#include "ovr/choose_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/command_table.h"
#include "kit/keys.h"
#include "pc/console/headless.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using kit::key::kDown;
using kit::key::kEnter;
using kit::key::kEsc;
using kit::key::kUp;

// Start-up turns the mouse on for every pick list.
class ChooseDrive : public ::testing::Test {
 protected:
  void SetUp() override { kit::Commands(kit::TableKind::PickList).EnableMouse(true); }
  void TearDown() override { kit::ResetCommandTables(); }
};

// C stands before A on purpose of the check: ReadyDrives must give ACE whatever the order of the
// setup.
testkit::PcSetup ThreeDrives() {
  return {.drives = {{.letter = 'C'}, {.letter = 'A', .type = pc::DriveType::Floppy1440}, {.letter = 'E'}},
          .terminalRows = 25};
}

TEST_F(ChooseDrive, OffersTheDrivesThePcHas) {
  testkit::TestPc pc(ThreeDrives());
  EXPECT_EQ(ReadyDrives(), "ACE");
  std::string shown;
  pc::headless::SetWaitHook([&] {
    shown = pc.Screen();
    pc.Key(kEsc);
    return true;
  });
  char drive = 'C';
  ovr::ChooseDrive(drive);
  pc::headless::SetWaitHook({});
  for (const char* item : {" A: ", " C: ", " E: ", "Drive"})
    EXPECT_NE(shown.find(item), std::string::npos) << item << " missing from\n" << shown;
}

TEST_F(ChooseDrive, TakesTheDriveUnderTheBarOrKeepsTheOldOne) {
  struct Case {
    const char* what;
    char start;
    std::vector<uint16_t> keys;
    char chosen;
  };
  // The list is ACE, so a start on C is item 2: one down is E, one up is A. The moves before Esc
  // and the right button show that a moved bar alone changes nothing.
  const Case cases[] = {
      {"Enter at once", 'C', {kEnter}, 'C'},
      {"one down", 'C', {kDown, kEnter}, 'E'},
      {"one up from a lower-case start", 'c', {kUp, kEnter}, 'A'},
      {"Esc", 'C', {kDown, kEsc}, 'C'},
      {"the right button", 'C', {kDown, kit::key::kMouseRight}, 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TestPc pc(ThreeDrives());
    const std::string before = pc.Screen();
    for (uint16_t k : c.keys) {
      // Row 1, column 1 lies outside the centred window.
      if (k == kit::key::kMouseRight) pc.Click(1, 1, 2);
      else pc.Key(k);
    }
    char drive = c.start;
    ovr::ChooseDrive(drive);
    EXPECT_EQ(drive, c.chosen);
    EXPECT_EQ(pc.Screen(), before);  // the window gives the screen back
    EXPECT_EQ(pc::headless::StarvedWaits(), 0);
  }
}

TEST_F(ChooseDrive, AClickOnADriveTakesItAndAClickBesideTheWindowKeepsTheOld) {
  testkit::TestPc pc(ThreeDrives());
  int eRow = 0, eCol = 0;
  pc::headless::SetWaitHook([&] {
    for (int r = 1; r <= 25 && !eRow; ++r) {
      size_t at = pc.Row(r).find(" E: ");
      // The match begins at the blank before the letter and counts from 0, while columns count
      // from 1: a match at 38 puts the E in column 40.
      if (at != std::string::npos) eRow = r, eCol = int(at) + 2;
    }
    if (!eRow) return false;
    pc.Click(eRow, eCol);  // moves the bar there
    pc.Click(eRow, eCol);  // and takes it
    return true;
  });
  char drive = 'C';
  ovr::ChooseDrive(drive);
  EXPECT_EQ(drive, 'E');

  pc::headless::SetWaitHook([&] {
    pc.Click(1, 1);
    return true;
  });
  drive = 'C';
  ovr::ChooseDrive(drive);
  pc::headless::SetWaitHook({});
  EXPECT_EQ(drive, 'C');
}

}  // namespace
}  // namespace kvn::ovr
