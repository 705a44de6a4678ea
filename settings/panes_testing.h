// The main screen's panes on a headless PC, for the tests of the panes, the
// info panel and the capacity dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/main_state.h"
#include "kit/command_table.h"
#include "pc/dos/dirs.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn::testing {

// The file pane's item of a name; 0 when it is not listed.
inline uint16_t FileItem(const std::string& name) {
  for (uint16_t i = 1; i <= FilePane()->ItemCount(); ++i)
    if (FilePane()->Entry(i).Name() == name) return i;
  return 0;
}

class PanesTest : public ::testing::Test {
 protected:
  explicit PanesTest(testkit::PcSetup setup = {}) : pc_(std::move(setup)), savedConfig_(Config()), savedMain_(Main()) {
    Config() = shipped::Build();
    Main() = MainState{};
    Main().CurrentDrive = 'C';
    Main().RootDir = "C:\\";
    Main().FileSpec = "C";
    pc::SetCurrentDrive(2);
    pc::ChangeDir("C:\\");
    // Start-up gives the pick lists the mouse.
    kit::ResetCommandTables();
    kit::Commands(kit::TableKind::PickList).EnableMouse(true);
  }
  ~PanesTest() override {
    DisposeTreePane();
    DisposeFilePane();
    // The record and the state belong to the whole test program.
    Config() = savedConfig_;
    Main() = savedMain_;
  }

  // Both panes built, read and drawn as start-up leaves them, the file pane
  // listing `pathAndMask`.
  void ShowPanes(const std::string& pathAndMask = "C:\\*.*") {
    CreateTreePane();
    CreateFilePane();
    TreePane()->ReadIfDue();
    FilePane()->SetMask(pathAndMask);
    FilePane()->Read();
    FilePane()->SetActive(false);
    FilePane()->Draw();
    TreePane()->Draw();
  }

  testkit::TestPc pc_;

 private:
  ConfigBlock savedConfig_;
  MainState savedMain_;
};

}  // namespace kvn::testing
