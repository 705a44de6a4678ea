#include "pc/overlay/overlay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/ems/ems.h"
#include "pc/machine/boot.h"
#include "tests/kit/test_pc.h"

namespace fs = std::filesystem;

namespace {

std::string TestOverlay(const char* name) { return std::string(OVERLAY_TESTDATA_DIR) + "/" + name + ".so"; }

struct Entries {
  int (*answer)();
};

TEST(Overlay, FoundInTheCurrentDirectoryTheProgramsDirectoryOrAlongPath) {
  // C:\ holds the program (TEST.EXE of the test PC); C:\WORK is current.
  testkit::TestPc probe;
  std::string c = probe.HostDir('C');
  probe.MakeHostDir('C', "work");
  probe.MakeHostDir('C', "ovl");
  pc::Shutdown();
  struct Case { const char* where; int result; };
  const Case cases[] = {{"work", 0}, {"", 0}, {"ovl", 0}, {"elsewhere", -2}};
  for (const auto& k : cases) {
    fs::remove(c + "/work/kvn.ovr");
    fs::remove(c + "/kvn.ovr");
    fs::remove(c + "/ovl/kvn.ovr");
    fs::create_directories(c + "/elsewhere");
    fs::copy_file(TestOverlay("test_overlay_good"), c + "/" + k.where + (*k.where ? "/" : "") + "kvn.ovr",
                  fs::copy_options::overwrite_existing);
    pc::BootOptions options;
    options.machine.drives = {{.letter = 'C', .hostDir = c}};
    options.console = pc::MakeHeadlessConsole();
    options.programPath = c + "/TEST.EXE";
    options.hostCwd = c + "/work";
    options.hostEnvironment = {"PATH=" + c + "/nothing:" + c + "/ovl"};
    std::string error;
    ASSERT_TRUE(pc::Boot(std::move(options), error)) << error;
    EXPECT_EQ(pc::OvrInit("KVN.OVR"), k.result) << "in " << k.where;
    if (k.result == 0) {
      ASSERT_NE(pc::OverlayEntries(), nullptr);
      auto* entries = static_cast<const Entries*>(pc::OverlayEntries()->entries);
      EXPECT_EQ(entries->answer(), 42) << "the overlay's code runs";
      EXPECT_EQ(fs::canonical(pc::OverlayHostPath()), fs::canonical(c + "/" + k.where + "/kvn.ovr"));
    } else {
      EXPECT_EQ(pc::OverlayEntries(), nullptr);
    }
    pc::OvrDone();
    pc::Shutdown();
  }
  fs::remove_all(c);
}

TEST(Overlay, AFileOfAnotherBuildOrNoOverlayAtAllIsRefused) {
  testkit::TestPc pc;
  struct Case { const char* what; std::string source; };
  const Case cases[] = {
      {"another build", TestOverlay("test_overlay_other_build")},
      {"no entry table", TestOverlay("test_overlay_no_table")},
      {"not a shared object", ""},
  };
  for (const auto& c : cases) {
    if (c.source.empty()) pc.WriteHostFile('C', "KVN.OVR", "just text");
    else fs::copy_file(c.source, pc.HostPath('C', "KVN.OVR"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrError) << c.what;
    EXPECT_EQ(pc::OverlayEntries(), nullptr) << c.what;
  }
  EXPECT_EQ(pc::OvrInitEms(), pc::kOvrError) << "no overlay open";
}

TEST(Overlay, ExpandedMemoryIsAcceptedAndTellsWhatIsThere) {
  unsigned needed = unsigned((fs::file_size(TestOverlay("test_overlay_good")) + 16383) / 16384);
  struct Case { unsigned pages; int result; };
  for (Case k : {Case{needed, pc::kOvrOk}, Case{0, pc::kOvrNoEmsDriver}, Case{needed - 1, pc::kOvrNoEmsMemory}}) {
    if (k.pages == 0 && k.result == pc::kOvrNoEmsMemory) continue;
    testkit::TestPc pc({.emsPages = k.pages});
    fs::copy_file(TestOverlay("test_overlay_good"), pc.HostPath('C', "KVN.OVR"));
    ASSERT_EQ(pc::OvrInit("KVN.OVR"), pc::kOvrOk);
    EXPECT_EQ(pc::OvrInitEms(), k.result) << k.pages << " pages";
    EXPECT_NE(pc::OverlayEntries(), nullptr) << "the overlay stays usable";
    pc::OvrDone();
  }
}

}  // namespace
