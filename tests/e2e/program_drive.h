// Drive C: for a run of the file manager in a real terminal: a temporary
// folder of the test's own (removed with everything in it, never through a
// link) holding the program's directory KVNDIR with copies of the
// distribution's files, so that a store rewrites the copy.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/kit/temp_dir.h"

namespace testkit {

class ProgramDrive {
 public:
  explicit ProgramDrive(std::initializer_list<const char*> files = {"KVN.EXE", "KVN.OVR"}) : root_(dir_.Path()) {
    if (root_.empty()) return;
    std::filesystem::create_directories(root_ / "kvndir");
    for (const char* f : files) std::filesystem::copy_file(std::filesystem::path(KVN_DIST_DIR) / f, root_ / "kvndir" / f);
  }
  bool Ready() const { return !root_.empty() && std::filesystem::exists(root_ / "kvndir" / "KVN.EXE"); }
  const std::filesystem::path& Root() const { return root_; }

  // KVN.EXE of KVNDIR started there, drive C: the root (or `driveC`), with a
  // mouse and a VGA display.
  SessionSetup Setup(const std::filesystem::path& driveC = {}) const {
    SessionSetup setup;
    setup.program = (root_ / "kvndir" / "KVN.EXE").string();
    setup.environment = {"DOSDRIVES=C=" + (driveC.empty() ? root_ : driveC).string(), "DOSMOUSE=1", "DOSDISPLAY=vga"};
    setup.workDir = (root_ / "kvndir").string();
    return setup;
  }

 private:
  TempDir dir_;
  std::filesystem::path root_;
};

// Polls the screen until `ok` holds; false after `timeoutMs`.
inline bool WaitFor(const TmuxSession& session, const std::function<bool(const TermScreen&)>& ok,
                    int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (ok(session.Screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace testkit
