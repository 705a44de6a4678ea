// Start-up as a user meets it: the built KVN.EXE run as a program, with its
// overlay file beside it, missing or damaged, and its settings carried from
// one run to the next inside the program file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/config_block.h"
#include "settings/store_config.h"
#include "tests/kit/child_process.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int rc = -1;
  std::string out;
};

// A folder of its own that is drive C, with the program files in its root
// and a WORK directory.
class ProgramRun {
 public:
  ProgramRun() {
    dir_ = fs::temp_directory_path() / ("kvn-run-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::copy_file(fs::path(KVN_DIST_DIR) / "KVN.EXE", dir_ / "KVN.EXE");
  }
  ~ProgramRun() { fs::remove_all(dir_); }
  const fs::path& Dir() const { return dir_; }
  void CopyOverlay() { fs::copy_file(fs::path(KVN_DIST_DIR) / "KVN.OVR", dir_ / "KVN.OVR"); }
  void WriteOverlay(const std::string& bytes) { std::ofstream(dir_ / "KVN.OVR") << bytes; }

  // Changes settings in the program file as a run of the program would.
  void StoreSettings(const std::function<void(ConfigBlock&)>& change) {
    testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = dir_.string()}}});
    ConfigBlock saved = Config();
    change(Config());
    EXPECT_EQ(WriteConfigBlock(), StoreResult::Stored);
    Config() = saved;
  }

  // The block as the program file holds it now.
  ConfigBlock StoredBlock() const {
    std::ifstream in(dir_ / "KVN.EXE", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string image = s.str();
    ConfigBlock block{};
    size_t at = image.find(std::string("\x08") + "KESTRAVO");
    if (at != std::string::npos && at + sizeof block <= image.size())
      std::memcpy(&block, image.data() + at, sizeof block);
    return block;
  }

  // Runs the program with its input at an end (every wait gets Esc) from
  // `cwd`, a folder of drive C.
  RunResult Start(const std::string& vars = "", const std::string& cwd = "work") {
    testkit::ChildOptions options{.argv = {(dir_ / "KVN.EXE").string()},
                                  .setEnv = {"DOSDRIVES=C=" + dir_.string()},
                                  .cwd = (dir_ / cwd).string(),
                                  .inputFromNull = true,
                                  .mergeStderr = true};
    std::istringstream words(vars);
    for (std::string var; words >> var;) options.setEnv.push_back(var);
    testkit::ChildResult child = testkit::RunChild(options);
    return RunResult{child.exitCode, child.out};
  }

 private:
  fs::path dir_;
};

void LeaveWithoutAsking(ConfigBlock& c) { c.SkipExitPrompt = 1; }

TEST(StartUp, OpensItsOverlayFileOrEndsWithItsMessageAndCode1) {
  struct Case {
    const char* name;
    int overlay;  // 0 none, 1 the build's own, 2 a damaged file
    const char* vars;
    int rc;
    const char* output;
  };
  // clang-format off
  const Case cases[] = {
    {"overlay missing", 0, "",                 1, "Error: -2\nKV overlay file \"KVN.OVR\" not found!\n"},
    {"overlay damaged", 2, "",                 1, "Error: -1\nError with KVN.OVR overlay!\n"},
    {"DOS 1.0",         1, "DOSVERSION=1.0",   1, " Kestravolin requires DOS V3.3 or greater ! \n"},
    {"DOS 3.20",        1, "DOSVERSION=3.20",  1, " Kestravolin requires DOS V3.3 or greater ! \n"},
    {"DOS 3.30",        1, "DOSVERSION=3.30",  0, ""},
    {"DOS 5.0",         1, "DOSVERSION=5.0",   0, ""},
    {"no EMS",          1, "DOSEMS=0",         0, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    ProgramRun program;
    if (c.overlay == 1) program.CopyOverlay();
    if (c.overlay == 2) program.WriteOverlay("this is not a shared object\n");
    // The Esc of the ended input leaves at once instead of being asked about.
    program.StoreSettings(LeaveWithoutAsking);
    RunResult run = program.Start(c.vars);
    EXPECT_EQ(run.rc, c.rc) << c.name << ": " << run.out;
    EXPECT_EQ(run.out, c.output) << c.name;
  }
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StartUp, RunsNoOverlayFileButItsOwnWhereverTheUserStartsIt) {
  const std::string own = Bytes(fs::path(KVN_DIST_DIR) / "KVN.OVR");
  ASSERT_GT(own.size(), 1000u);
  std::string changed = own;
  changed[changed.size() / 2] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;  // KVN.OVR in the folder the program is started from
  };
  std::vector<Case> cases = {
      {"its own overlay cut short", own.substr(0, own.size() - 1)},
      {"its own overlay with one bit changed", changed},
#ifdef FOREIGN_OVERLAY
      {"an overlay of this build with code of its own", Bytes(FOREIGN_OVERLAY)},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun program;
    program.CopyOverlay();
    program.StoreSettings(LeaveWithoutAsking);
    // Left in the folder the user starts from, it is the first one found.
    std::ofstream(program.Dir() / "work" / "KVN.OVR", std::ios::binary) << c.bytes;
    const fs::path marker = program.Dir() / "its-code-ran";
    RunResult run = program.Start("KVN_TEST_OVERLAY_MARKER=" + marker.string());
    EXPECT_EQ(run.rc, 1) << run.out;
    EXPECT_EQ(run.out, "Error: -1\nError with KVN.OVR overlay!\n");
    EXPECT_FALSE(fs::exists(marker)) << "the foreign overlay's code ran";
  }
}

TEST(StartUp, ARunFromItsOwnDirectoryKeepsItsSettingsForTheNextStart) {
  ProgramRun program;
  program.CopyOverlay();
  program.StoreSettings(LeaveWithoutAsking);
  fs::create_directories(program.Dir() / "tools");
  std::ofstream(program.Dir() / "tools" / "pkunzip.exe") << "x";
  auto sizeBefore = fs::file_size(program.Dir() / "KVN.EXE");
  auto permsBefore = fs::status(program.Dir() / "KVN.EXE").permissions();

  // Started from its own directory: the exit stores into the running file.
  std::string path = "PATH=" + (program.Dir() / "tools").string();
  RunResult first = program.Start(path, ".");
  EXPECT_EQ(first.rc, 0) << first.out;
  ConfigBlock stored = program.StoredBlock();
  EXPECT_EQ(stored.UnzipProgram.Get(), "C:\\TOOLS\\PKUNZIP.EXE");
  EXPECT_EQ(stored.SkipExitPrompt, 1);
  EXPECT_EQ(fs::file_size(program.Dir() / "KVN.EXE"), sizeBefore);
  EXPECT_EQ(fs::status(program.Dir() / "KVN.EXE").permissions(), permsBefore);

  // The next start finds the stored settings: still no question at the Esc.
  RunResult second = program.Start("", ".");
  EXPECT_EQ(second.rc, 0) << second.out;
  EXPECT_EQ(program.StoredBlock().UnzipProgram.Get(), "C:\\TOOLS\\PKUNZIP.EXE");
}

}  // namespace
}  // namespace kvn
