/*
 * Checks the report and its window on simulated PCs, each described by the drives, EMS pages and
 * mouse given to TestPc. Most checks join the report into one string and search it for fragments,
 * with the column spacing included, so a change of label or padding in SystemInfoLines shows up
 * here. The last test also drives the window itself through the headless console's wait hook.
 */
#include "ovr/system_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/ems/ems.h"
#include "tests/kit/test_pc.h"

namespace kvn::ovr {
namespace {

using pc::DriveType;

// The newline after each line lets a check tie a fragment to the end of its row.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(SystemInfo, TellsDosMemoryEmsDisplayMouseAndEveryDrive) {
  testkit::TestPc pc({.drives = {{.letter = 'C', .label = "DATA"},
                                 {.letter = 'A', .type = DriveType::Floppy1440},
                                 {.letter = 'S', .type = DriveType::Subst, .substOf = 'A'},
                                 {.letter = 'N', .type = DriveType::Network}},
                      .dosVersion = "5.0",
                      .emsPages = 40});
  // Four of the 40 pages are taken first, so the free count, 36, must differ from the total.
  uint16_t handle = 0;
  ASSERT_EQ(pc::EmsAllocate(4, handle), pc::kEmsOk);
  const std::string all = Joined(SystemInfoLines());
  EXPECT_NE(all.find("DOS version       5.00"), std::string::npos) << all;
  EXPECT_NE(all.find("Conventional      655,360 bytes, "), std::string::npos) << all;
  EXPECT_NE(all.find("largest block"), std::string::npos) << all;
  EXPECT_NE(all.find("EMS               frame E000, 40 pages of 16 KB, 36 free"), std::string::npos) << all;
  EXPECT_NE(all.find("Display           VGA, "), std::string::npos) << all;
  EXPECT_NE(all.find("Mouse             present"), std::string::npos) << all;
  const std::string c = pc.HostDir('C');
  EXPECT_NE(all.find(" C:  fixed disk        DATA         "), std::string::npos) << all;
  // Only the last 20 characters are compared, because a long host folder loses its beginning; the
  // newline proves that nothing follows them.
  EXPECT_NE(all.find(c.substr(c.size() - 20) + "\n"), std::string::npos) << "the folder's end: " << all;
  EXPECT_NE(all.find(" A:  1.44M floppy      no label"), std::string::npos) << all;
  EXPECT_NE(all.find(" S:  SUBST drive of A:"), std::string::npos) << all;
  EXPECT_NE(all.find(" N:  network drive"), std::string::npos) << all;
  pc::EmsFree(handle);
}

// The program's folder on no drive has a drive of its own (the last free
// letter); it is listed with the others, in the order of the letters.
TEST(SystemInfo, ListsTheDriveOfTheProgramsOwnFolderToo) {
  // D is described before C, so the order checked below cannot come from the order of the
  // description.
  testkit::TestPc pc({.drives = {{.letter = 'D'}, {.letter = 'C'}}, .programOffTheDrives = true});
  const std::string all = Joined(SystemInfoLines());
  const size_t c = all.find(" C:  fixed disk"), d = all.find(" D:  fixed disk"), z = all.find(" Z:  fixed disk");
  // These must stop the test: npos is the largest size_t, so a missing drive could still pass the
  // order checks.
  ASSERT_NE(c, std::string::npos) << all;
  ASSERT_NE(d, std::string::npos) << all;
  ASSERT_NE(z, std::string::npos) << all;
  EXPECT_LT(c, d);
  EXPECT_LT(d, z);
  // Searching from Z's line on keeps a match in an earlier drive's folder from counting.
  EXPECT_NE(all.find("kvn-program", z), std::string::npos) << "its folder: " << all;
}

TEST(SystemInfo, NoEmsAndAWindowThatAKeyCloses) {
  testkit::TestPc pc({.emsPages = 0, .mouse = false});
  const std::string all = Joined(SystemInfoLines());
  EXPECT_NE(all.find("EMS               none"), std::string::npos) << all;
  EXPECT_NE(all.find("Mouse             none"), std::string::npos) << all;
  // Written where the window will lie, to tell afterwards whether the screen beneath was restored.
  kit::WriteAt("below", 10, 10, 0x1E);
  std::string shown;
  // The hook runs while ShowSystemInfo waits for input, the one moment the window is complete on
  // the screen. It copies the screen before queueing the Esc that ends the wait.
  pc::headless::SetWaitHook([&] {
    shown = pc.Screen();
    pc.Key(kit::key::kEsc);
    return false;
  });
  ShowSystemInfo();
  // The hook refers to this test's local variables, so it is removed before they go.
  pc::headless::SetWaitHook({});
  EXPECT_NE(shown.find(" System Information "), std::string::npos) << shown;
  EXPECT_NE(shown.find("DOS version"), std::string::npos) << shown;
  EXPECT_EQ(pc.Text(10, 10, 5), "below") << "what the window covered comes back";
}

}  // namespace
}  // namespace kvn::ovr
