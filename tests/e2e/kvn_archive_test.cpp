// Unpacking from the file manager in a real terminal with the archivers of
// the distribution: a run that leaves members out keeps its lines on the
// screen until a key, one that does its work comes back at once, and a
// drive's root is a target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

// A ZIP of stored members, made by the host's zip from files of `dir`.
void HostZip(const fs::path& dir, const fs::path& zip, const std::vector<std::pair<std::string, std::string>>& files) {
  fs::path src = dir / "src";
  fs::create_directories(src);
  std::string names;
  for (auto& [name, data] : files) {
    std::ofstream(src / name) << data;
    names += " '" + name + "'";
  }
  ASSERT_EQ(std::system(("cd '" + src.string() + "' && zip -q0 '" + zip.string() + "'" + names).c_str()), 0);
  fs::remove_all(src);
}

bool MainScreen(const TermScreen& s) { return s.Row(1).rfind("▌ALT▐ C: ", 0) == 0; }

TEST(ArchivesInTmux, AnUnpackThatLeavesMembersOutWaitsForAKeyAndOneThatWorksComesBack) {
  ProgramDrive drive({"KVN.EXE", "KVN.OVR", "COMMAND.COM", "PKZIP.EXE", "PKUNZIP.EXE", "LHARC.EXE"});
  ASSERT_TRUE(drive.Ready());
  const fs::path root = drive.Root();
  fs::create_directories(root / "zips");
  // Two members whose DOS names are one, and one of its own.
  HostZip(root, root / "zips" / "coll.zip",
          {{"Long name one.txt", "one\n"}, {"Long name two.txt", "two\n"}, {"fine.txt", "fine\n"}});
  HostZip(root, root / "zips" / "whole.zip", {{"whole.txt", "whole\n"}});
  SessionSetup setup = drive.Setup();
  // The archivers are found along PATH at start.
  setup.environment.push_back("PATH=" + (root / "kvndir").string() + ":/usr/bin:/bin");
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).rfind("C:\\", 0) == 0; }))
      << session.Text();
  session.Keys("End");  // C:\ZIPS sorts last
  ASSERT_TRUE(session.WaitForText("C:\\ZIPS")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
  session.Type("c");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).find("COLL    .ZIP") != std::string::npos; }))
      << session.Text();

  session.Keys("M-u");
  ASSERT_TRUE(session.WaitForText(" UnCompress COLL.ZIP to ?")) << session.Text();
  session.Keys("C-y");
  session.Type("C:\\OUT");
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" Make new directory ?")) << session.Text();
  session.Type("y");
  // PKUNZIP has the terminal and asks about the second member.
  ASSERT_TRUE(session.WaitForText("Replace it with \"Long name two.txt\"?")) << session.Text();
  session.Type("n");
  ASSERT_TRUE(session.WaitForText(" Press key to return to Kestravolin...")) << session.Text();
  const std::string text = session.Text();
  EXPECT_NE(text.find("PKUNZIP: 1 of 3 members not unpacked: 1 skipped"), std::string::npos) << text;
  EXPECT_NE(text.find(" The program ended with exit code 1."), std::string::npos) << text;
  session.Keys("Space");
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  {
    std::ifstream in(root / "out" / "long_nam.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "one\n");
    EXPECT_TRUE(fs::exists(root / "out" / "fine.txt"));
  }

  // The whole archive into the drive's root: no key is waited for.
  session.Type("w");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).find("WHOLE   .ZIP") != std::string::npos; }))
      << session.Text();
  session.Keys("M-u");
  ASSERT_TRUE(session.WaitForText(" UnCompress WHOLE.ZIP to ?")) << session.Text();
  session.Keys("C-y");
  session.Type("C:\\");
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) { return MainScreen(s) && fs::exists(root / "whole.txt"); }))
      << session.Text();
  EXPECT_EQ(session.Text().find("Press key to return"), std::string::npos) << session.Text();

  session.Keys("Escape");
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("y");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
}

}  // namespace
}  // namespace testkit
