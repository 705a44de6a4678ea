// The file manager in a real terminal: a text file viewed with Enter and
// edited with F2, the change saved with the old file kept as NAME.BAK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FileManagerInTmux, ViewsAFileWithEnterAndEditsItWithF2) {
  // The program's drive is removed with the test, whatever assertion ends it.
  ProgramDrive drive;
  ASSERT_TRUE(drive.Ready());
  const fs::path& root = drive.Root();
  std::ofstream(root / "a.txt", std::ios::binary) << "first\tline\r\nsecond\r\n";

  {
    SessionSetup setup = drive.Setup();
    setup.workDir = drive.Root().string();  // the tree's bar starts on the root
    // No mouse: no pointer over the lines read back below.
    for (std::string& var : setup.environment)
      if (var == "DOSMOUSE=1") var = "DOSMOUSE=0";
    TmuxSession kvn(setup);
    ASSERT_TRUE(kvn.Started());
    ASSERT_TRUE(kvn.WaitForText("Kestravolin"));
    kvn.Keys("Enter");  // the tree's root into the file pane
    ASSERT_TRUE(kvn.WaitForText("A       .TXT"));
    // The bar starts on the drives; the file is the entry after them.
    for (int i = 0; i < 5 && kvn.Screen().Row(kvn.Screen().rows.size()).find("A.TXT") == std::string::npos; ++i)
      kvn.Keys("Right");
    kvn.Keys("Enter");
    ASSERT_TRUE(kvn.WaitForText("C:\\A.TXT  20 bytes")) << kvn.Text();
    EXPECT_EQ(kvn.Screen().Row(2).substr(0, 16), "first   line    ");
    kvn.Keys("Escape");
    ASSERT_TRUE(kvn.WaitForText("Written by")) << kvn.Text();
    kvn.Keys("F2");
    ASSERT_TRUE(kvn.WaitForText("Insert  CR LF")) << kvn.Text();
    kvn.Type("new ");
    ASSERT_TRUE(kvn.WaitForText("Col 5"));
    kvn.Keys("F2");
    // Saved under its host name, which the message gives.
    ASSERT_TRUE(kvn.WaitForText(" a.txt SAVED")) << kvn.Text();
    kvn.Keys("Escape");
    ASSERT_TRUE(kvn.WaitForText("A       .BAK")) << kvn.Text();
  }
  EXPECT_EQ(Slurp(root / "a.txt"), "new first\tline\r\nsecond\r\n");
  EXPECT_EQ(Slurp(root / "a.bak"), "first\tline\r\nsecond\r\n");
}

}  // namespace
}  // namespace testkit
