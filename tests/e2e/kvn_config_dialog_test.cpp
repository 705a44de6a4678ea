// The configuration dialog in a real terminal: Ctrl+Z through every step
// (a missing editor skipped, F7 into the search window), and the answers
// found again after a restart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

// Drive C with an unzip program and the program's own directory (copies of
// KVN.EXE and KVN.OVR, so the store rewrites the copy).
class ConfigDrive : public ProgramDrive {
 public:
  ConfigDrive() {
    if (!Ready()) return;
    fs::create_directories(Root() / "tools");
    std::ofstream(Root() / "tools" / "pkunzip.exe") << "MZ";
  }
};

// The PC's keyboard buffer holds 15 keys: a long name goes in by parts.
void TypeInParts(TmuxSession& session, const std::string& text) {
  for (size_t at = 0; at < text.size(); at += 8) {
    session.Type(text.substr(at, 8));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

TEST(FileManagerInTmux, TheConfigurationDialogStoresWhatASecondStartFinds) {
  ConfigDrive drive;
  ASSERT_TRUE(drive.Ready());
  {
    TmuxSession session(drive.Setup());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.WaitForText("KVNDIR")) << session.Text();
    session.Keys("C-z");
    ASSERT_TRUE(session.WaitForText("[Blank line for Kestravolin editor]")) << session.Text();
    ASSERT_TRUE(session.WaitForText(" Editor:")) << session.Text();
    session.Type("c:\\nope.exe");
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitForText("DOES NOT EXIST !  press any key... <ESC TO SKIP>")) << session.Text();
    EXPECT_NE(session.Text().find("C:\\NOPE.EXE"), std::string::npos) << session.Text();
    session.Keys("Escape");
    ASSERT_TRUE(session.WaitForText(" UNZIP PROGRAM:")) << session.Text();
    TypeInParts(session, "  c:\\tools\\pkunzip.exe");
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitForText(" ZIP PROGRAM:")) << session.Text();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitForText(" LHARC PROGRAM:")) << session.Text();
    session.Keys("Enter");
    AnswerConfigQuestions(session, "ynnn");  // pause, and no quit question
    ASSERT_TRUE(session.WaitForText("KVNDIR")) << session.Text();
    // The quit question is off at once.
    session.Keys("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
  }
  TmuxSession session(drive.Setup());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("KVNDIR")) << session.Text();
  session.Keys("C-z");
  ASSERT_TRUE(session.WaitForText(" Editor:")) << session.Text();
  // F7 opens the search window; Esc there keeps the (empty) editor.
  session.Keys("F7");
  ASSERT_TRUE(session.WaitForText(" Application Search Window ")) << session.Text();
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText(" UNZIP PROGRAM: C:\\TOOLS\\PKUNZIP.EXE")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" ZIP PROGRAM:")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" LHARC PROGRAM:")) << session.Text();
  session.Keys("Enter");
  AnswerConfigQuestions(session, "ynnn");
  ASSERT_TRUE(session.WaitForText("KVNDIR")) << session.Text();
  session.Keys("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
}

}  // namespace
}  // namespace testkit
