// The program as a fresh start finds it, on a headless PC, for the tests of
// the main screen: the shipped configuration, a new main state and the
// pack's command tables as they start. After each test everything the main
// screen set up is taken down again: the panes, the overlaid routines the
// test put in, the wait hook, the keys it bound.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "common/dialog_colors.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "settings/panes_testing.h"
#include "tests/kit/test_pc.h"

namespace kvn::testing {

class MainScreenTest : public ::testing::Test {
 protected:
  explicit MainScreenTest(testkit::PcSetup setup = {.terminalRows = 25}) : pc_(std::move(setup)) {
    Config() = shipped::Build();
    Main() = MainState{};
    kit::ResetCommandTables();
  }
  ~MainScreenTest() override {
    pc::headless::SetWaitHook({});
    UseOverlaidEntries(nullptr);
    DisposeTreePane();
    DisposeFilePane();
    kit::ResetCommandTables();
    common::SetDialogColors(nullptr);
  }

  // The main screen on C:\ as start-up shows it, the tree active.
  static void ShowMainScreen() {
    TakeStartDrive();
    PrepareMainScreen();
  }

  testkit::TestPc pc_;
};

}  // namespace kvn::testing
