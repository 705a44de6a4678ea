/*
 * Runs a batch file through the distribution's COMMAND.COM in tmux and checks that the box bytes
 * it echoes reach the terminal as the matching glyphs, in default colours.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/tmux_session.h"
#include "tests/kit/temp_dir.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() : path_(testkit::MakeTempDir("kvn-e2e")) {}
  ~TempDir() { testkit::RemoveTempDir(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(CommandComInTmux, EchoesBoxCharactersOfABatchFileAsTheirGlyphs) {
  const std::string command = std::string(KVN_DIST_DIR) + "/COMMAND.COM";
  ASSERT_TRUE(fs::exists(command)) << "no COMMAND.COM in the distribution folder " << KVN_DIST_DIR;
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  {
    // The inner block closes the stream, so the whole batch file is written out before the session
    // starts.
    std::ofstream bat(dir.Path() + "/boxes.bat", std::ios::binary);
    // The bytes are code page 437 box characters, and %1 becomes the argument OK.
    bat << "@ECHO OFF\r\nECHO \xC9\xCD\xCD\xBB\r\nECHO \xBA%1\xBA\r\nECHO \xC8\xCD\xCD\xBC\r\n";
  }
  SessionSetup setup;
  setup.program = command;
  setup.args = {"/C", "BOXES.BAT", "OK"};
  setup.environment = {"DOSDRIVES=C=" + dir.Path()};
  setup.workDir = dir.Path();
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
  TermScreen screen = session.Screen();
  EXPECT_EQ(screen.Row(1).substr(0, 12), "╔══╗") << session.Text();
  // The expected text is eight bytes long, so taking ten also checks that nothing follows it.
  EXPECT_EQ(screen.Row(2).substr(0, 10), "║OK║");
  EXPECT_EQ(screen.Row(3).substr(0, 12), "╚══╝");
  EXPECT_EQ(screen.At(1, 1).fg, -1) << "plain lines in the terminal's own colours";
  EXPECT_EQ(screen.At(1, 1).bg, -1);
}

}  // namespace
}  // namespace testkit
