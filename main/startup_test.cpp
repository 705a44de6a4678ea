// Start-up as a user meets it: the built KVN.EXE run as a program, with its
// overlay file beside it, missing or damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvn {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int rc = -1;
  std::string out;
};

// A distribution folder of its own with a drive C beside it.
class ProgramRun {
 public:
  ProgramRun() {
    dir_ = fs::temp_directory_path() / ("kvn-run-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "c" / "work");
    fs::copy_file(fs::path(KVN_DIST_DIR) / "KVN.EXE", dir_ / "KVN.EXE");
  }
  ~ProgramRun() { fs::remove_all(dir_); }
  void CopyOverlay() { fs::copy_file(fs::path(KVN_DIST_DIR) / "KVN.OVR", dir_ / "KVN.OVR"); }
  void WriteOverlay(const std::string& bytes) { std::ofstream(dir_ / "KVN.OVR") << bytes; }

  RunResult Start(const std::string& vars = "") {
    std::string cmd = "cd '" + (dir_ / "c" / "work").string() + "' && env DOSDRIVES='C=" + (dir_ / "c").string() +
                      "' " + vars + " '" + (dir_ / "KVN.EXE").string() + "' </dev/null 2>&1";
    RunResult run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    int status = pclose(p);
    run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

 private:
  fs::path dir_;
};

TEST(StartUp, OpensItsOverlayFileOrEndsWithItsMessageAndCode1) {
  struct Case {
    const char* name;
    int overlay;   // 0 none, 1 the build's own, 2 a damaged file
    const char* vars;
    int rc;
    const char* output;
  };
  // clang-format off
  const Case cases[] = {
    {"overlay missing", 0, "",                 1, "Error: -2\nKV overlay file \"KVN.OVR\" not found!\n"},
    {"overlay damaged", 2, "",                 1, "Error: -1\nError with KVN.OVR overlay!\n"},
    {"DOS 3.20",        1, "DOSVERSION=3.20",  1, " Kestravolin requires DOS V3.3 or greater ! \n"},
    {"DOS 3.30",        1, "DOSVERSION=3.30",  0, ""},
    {"no EMS",          1, "DOSEMS=0",         0, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    ProgramRun program;
    if (c.overlay == 1) program.CopyOverlay();
    if (c.overlay == 2) program.WriteOverlay("this is not a shared object\n");
    RunResult run = program.Start(c.vars);
    EXPECT_EQ(run.rc, c.rc) << c.name << ": " << run.out;
    EXPECT_EQ(run.out, c.output) << c.name;
  }
}

}  // namespace
}  // namespace kvn
