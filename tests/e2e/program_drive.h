// Drive C: for a run of the file manager in a real terminal: a temporary
// folder of the test's own (removed with everything in it, never through a
// link) holding the program's directory KVNDIR with copies of the
// distribution's files, so that a store rewrites the copy.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/kit/temp_dir.h"

namespace testkit {

class ProgramDrive {
 public:
  explicit ProgramDrive(std::initializer_list<const char*> files = {"KVN.EXE", "KVN.OVR"}) : root_(dir_.Path()) {
    if (root_.empty()) return;
    std::filesystem::create_directories(root_ / "kvndir");
    for (const char* f : files)
      std::filesystem::copy_file(std::filesystem::path(KVN_DIST_DIR) / f, root_ / "kvndir" / f);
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

// Leaves the file manager: Esc `escapes` times (one from the tree, two from
// the file pane), Y to the quit question, and the program ends with 0.
inline void LeaveFileManager(TmuxSession& session, int escapes = 1) {
  for (int i = 0; i < escapes; ++i) session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("y");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
}

// Answers the configuration dialog's four yes/no questions in their order,
// one letter of `answers` ("ynnn") each.
inline void AnswerConfigQuestions(TmuxSession& session, std::string_view answers) {
  const char* const questions[] = {"Pause after running programs?", "Prompt when exiting Kestravolin?",
                                   "Skip copying or moving if same name, size & time?",
                                   "Start up Kestravolin with Application Menu?"};
  ASSERT_EQ(answers.size(), std::size(questions));
  for (size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(session.WaitForText(questions[i])) << session.Text();
    session.Type(std::string(1, answers[i]));
  }
}

}  // namespace testkit
