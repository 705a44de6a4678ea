/*
 * Exercises the start-up steps on a simulated PC whose drives, DOS version and PATH each test sets
 * up for itself. The steps leave their results in process-wide state (the config block, the main
 * state and the start directory), so the tests read them back from there. The fixture restores the
 * block and the start directory afterwards. The order of the calls matters in the drive tests, as
 * the start directory must be taken before the move to the root.
 */
#include "main/startup_steps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/main_state.h"
#include "kit/environment.h"
#include "kit/input.h"
#include "pc/bios/keyboard.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "settings/config_block.h"
#include "settings/store_config.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

// The block is one record for the whole process; each test gets it back.
class StartupSteps : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Config(); }
  void TearDown() override {
    Config() = saved_;
    // Cleared by a call of its own: a start directory left from one test would make a later
    // deferred search change to it first.
    SetProgramStartDir("");
  }
  ConfigBlock saved_;
};

TEST_F(StartupSteps, RefusesDosOlderThan330WithItsMessage) {
  struct Case {
    const char* version;
    bool starts;
  };
  // 3.20 and 3.30 differ only in the minor byte (0x0314 against 0x031E) and lie on either side of
  // the limit. 5.0 has a smaller minor number than 3.30 but must pass on its major one.
  const Case cases[] = {{"3.20", false}, {"3.30", true}, {"5.0", true}, {"6.22", true}, {"2.11", false}};
  for (const auto& c : cases) {
    testkit::TestPc pc({.dosVersion = c.version});
    EXPECT_EQ(CheckDosVersion(), c.starts) << c.version;
    const std::string& out = pc::headless::HostOutput();
    bool told = out.find(" Kestravolin requires DOS V3.3 or greater ! ") != std::string::npos;
    EXPECT_EQ(told, !c.starts) << c.version << ": " << out;
  }
}

TEST_F(StartupSteps, FillsOnlyEmptyArchiverFieldsFromPath) {
  // PATH comes from the host, so its directories must be there at boot.
  fs::path drive = fs::temp_directory_path() / ("kvn-path-" + std::to_string(::getpid()));
  fs::create_directories(drive / "tools");
  fs::create_directories(drive / "arc");
  std::ofstream(drive / "tools" / "pkunzip.exe") << "x";
  std::ofstream(drive / "arc" / "lharc.exe") << "x";
  // The first directory does not exist, so the search has to go on past it. No directory holds a
  // pkzip.exe, which is why ZipProgram is expected to stay empty, while the lharc.exe in `arc`
  // could be found and must still not replace the name already set.
  std::string hostPath = (drive / "none").string() + ":" + (drive / "tools").string() + ":" + (drive / "arc").string();
  testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = drive.string()}}, .environment = {"PATH=" + hostPath}});
  Config().LharcProgram.Set("C:\\OLD\\LHARC.EXE");  // kept even though it is gone
  CompleteArchiverSettings();
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\TOOLS\\PKUNZIP.EXE");
  EXPECT_EQ(Config().ZipProgram.Get(), "");
  EXPECT_EQ(Config().LharcProgram.Get(), "C:\\OLD\\LHARC.EXE");
  fs::remove_all(drive);
}

TEST_F(StartupSteps, LooksForTheArchiversOnceTheScreenStandsInTheFolderItStartedFrom) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}}});
  // Only the start folder has it: found there, as the search's first place.
  pc.MakeHostDir('C', "work");
  pc.WriteHostFile('C', "work/pkunzip.exe", "x");
  ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
  Config().UnzipProgram.Set("");
  TakeStartDrive();
  // Queued while WORK is current but run after MoveToRoot, so the program is found only if the
  // deferred work itself goes back to the start directory.
  CompleteArchiverSettingsLater();
  MoveToRoot();
  EXPECT_EQ(Config().UnzipProgram.Get(), "") << "looked for before the first screen";
  pc::StuffKey(0x011B);
  // The deferred search runs within this read; the key stuffed beforehand lets the read return.
  kit::ReadKeyOrButton();
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\WORK\\PKUNZIP.EXE");
  std::string now;
  ASSERT_EQ(pc::GetCurrentDir(3, now), 0);
  EXPECT_EQ(now, "C:\\") << "the search leaves the program where it was";
  kit::RunDeferredWork();  // once only
  EXPECT_EQ(Config().UnzipProgram.Get(), "C:\\WORK\\PKUNZIP.EXE");
}

TEST_F(StartupSteps, TakesTheStartDriveRemembersWhereItStartedAndMovesToItsRoot) {
  testkit::TestPc pc({.drives = {{.letter = 'C'}, {.letter = 'D'}}});
  pc.MakeHostDir('D', "work");
  // Drives count from 0 here but from 1 in GetCurrentDir, so D: is 3 in this call and 4 in the
  // checks below.
  pc::SetCurrentDrive(3);                   // D:
  ASSERT_EQ(pc::ChangeDir("D:\\WORK"), 0);  // as if started there
  TakeStartDrive();
  EXPECT_EQ(Main().CurrentDrive, 'D');
  EXPECT_EQ(Main().RootDir, "D:\\");
  EXPECT_EQ(Main().FileSpec, "D");
  EXPECT_EQ(ProgramStartDir(), "D:\\WORK");
  std::string now;
  ASSERT_EQ(pc::GetCurrentDir(4, now), 0);
  EXPECT_EQ(now, "D:\\WORK") << "the panes are read there first";
  MoveToRoot();
  ASSERT_EQ(pc::GetCurrentDir(4, now), 0);
  EXPECT_EQ(now, "D:\\");
}

}  // namespace
}  // namespace kvn
