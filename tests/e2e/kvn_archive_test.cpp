// Unpacking from the file manager in a real terminal with the archivers of
// the distribution: a jar's members arrive under their names, a run that
// leaves members out keeps its lines on the screen until a key, one that
// does its work comes back at once, and a drive's root is a target.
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

TEST(ArchivesInTmux, AJarOfCollidingShortNamesArrivesWholeAndARunThatLeavesMembersOutWaitsForAKey) {
  ProgramDrive drive({"KVN.EXE", "KVN.OVR", "COMMAND.COM", "PKZIP.EXE", "PKUNZIP.EXE", "LHARC.EXE"});
  ASSERT_TRUE(drive.Ready());
  const fs::path root = drive.Root();
  fs::create_directories(root / "zips");
  // A jar's classes: long names whose 8.3 forms are one (SOMELO~1.CLA and
  // the like), and names that differ in case alone. The file manager
  // unpacks what is named .ZIP or .LZH: the jar is given as a ZIP.
  std::vector<std::pair<std::string, std::string>> classes;
  for (int i = 0; i < 40; ++i)
    classes.push_back({"SomeLongClassName$Inner" + std::to_string(i) + ".class", "class " + std::to_string(i) + "\n"});
  classes.push_back({"Makefile", "upper\n"});
  classes.push_back({"makefile", "lower\n"});
  HostZip(root, root / "zips" / "classes.zip", classes);
  HostZip(root, root / "zips" / "whole.zip", {{"Whole Story.txt", "whole\n"}});
  SessionSetup setup = drive.Setup();
  // The archivers are found along PATH at start.
  setup.environment.push_back("PATH=" + (root / "kvndir").string() + ":/usr/bin:/bin");
  TmuxSession session(setup);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).rfind("C:\\", 0) == 0; })) << session.Text();
  session.Keys("End");  // C:\ZIPS sorts last
  ASSERT_TRUE(session.WaitForText("C:\\ZIPS")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
  session.Type("c");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).find("CLASSES .ZIP") != std::string::npos; }))
      << session.Text();

  // Alt+U of the jar into a new directory: every member arrives under its
  // name, and the run comes back without a key.
  auto unpackTo = [&](const std::string& name, const std::string& target) {
    session.Keys("M-u");
    ASSERT_TRUE(session.WaitForText(" UnCompress " + name + " to ?")) << session.Text();
    session.Keys("C-y");
    session.Type(target);
    session.Keys("Enter");
  };
  unpackTo("CLASSES.ZIP", "C:\\OUT");
  ASSERT_TRUE(session.WaitForText(" Make new directory ?")) << session.Text();
  session.Type("y");
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) {
    return MainScreen(s) && fs::exists(root / "out" / "makefile");
  })) << session.Text();
  EXPECT_EQ(session.Text().find("Press key to return"), std::string::npos) << session.Text();
  for (auto& [name, data] : classes) {
    std::ifstream in(root / "out" / name);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), data) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), {}), long(classes.size()));

  // Again into the same directory: every file is there, Esc skips them all,
  // and the lines that say so stay until a key.
  unpackTo("CLASSES.ZIP", "C:\\OUT");
  ASSERT_TRUE(session.WaitForText("exists. Replace it?")) << session.Text();
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText(" Press key to return to Kestravolin...")) << session.Text();
  const std::string text = session.Text();
  EXPECT_NE(text.find("PKUNZIP: 42 of 42 members not unpacked: 42 skipped"), std::string::npos) << text;
  EXPECT_NE(text.find(" The program ended with exit code 1."), std::string::npos) << text;
  session.Keys("Space");
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();

  // The whole archive into the drive's root: no key is waited for.
  session.Type("w");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).find("WHOLE   .ZIP") != std::string::npos; }))
      << session.Text();
  unpackTo("WHOLE.ZIP", "C:\\");
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) {
    return MainScreen(s) && fs::exists(root / "Whole Story.txt");
  })) << session.Text();
  EXPECT_EQ(session.Text().find("Press key to return"), std::string::npos) << session.Text();

  session.Keys("Escape");
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("y");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
}

// KVN.EXE loads its ZIP library the first time it reads an archive, not at
// start: Enter on a ZIP lists its members as ever, and where the library
// cannot be loaded (here a file of that name that is no library, found
// first along LD_LIBRARY_PATH) the file manager starts all the same and the
// archive says why it cannot be read, until a key.
TEST(ArchivesInTmux, TheContentsWindowLoadsTheZipLibraryOnFirstUseAndSaysWhenItCannot) {
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "no ZIP library" : "the ZIP library");
    ProgramDrive drive({"KVN.EXE", "KVN.OVR", "COMMAND.COM"});
    ASSERT_TRUE(drive.Ready());
    const fs::path root = drive.Root();
    fs::create_directories(root / "zips");
    HostZip(root, root / "zips" / "notes.zip", {{"first.txt", "one\n"}, {"second.txt", "two\n"}});
    SessionSetup setup = drive.Setup();
    if (broken) {
      fs::create_directories(root / "libs");
      std::ofstream(root / "libs" / KVN_LIBZIP_SONAME) << "no library\n";
      setup.environment.push_back("LD_LIBRARY_PATH=" + (root / "libs").string());
    }
    TmuxSession session(setup);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
    session.Keys("End");  // C:\ZIPS sorts last
    ASSERT_TRUE(session.WaitForText("C:\\ZIPS")) << session.Text();
    session.Keys("Enter");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
    session.Type("n");
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) {
      return s.Row(25).find("NOTES   .ZIP") != std::string::npos;
    })) << session.Text();
    session.Keys("Enter");
    if (!broken) {
      ASSERT_TRUE(session.WaitForText(" NOTES.ZIP ")) << session.Text();
      ASSERT_TRUE(session.WaitForText("second.txt")) << session.Text();
      EXPECT_NE(session.Text().find("first.txt"), std::string::npos) << session.Text();
      session.Keys("Escape");
    } else {
      ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) {
        return s.Row(25).find("NOTES.ZIP: the ZIP library cannot be loaded") != std::string::npos;
      })) << session.Text();
      session.Keys("Space");
    }
    ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) {
      return MainScreen(s) && s.Row(25).find("NOTES   .ZIP") != std::string::npos;
    })) << session.Text();
    session.Keys("Escape");
    session.Keys("Escape");
    ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
    session.Type("y");
    EXPECT_EQ(session.WaitForExit(), 0) << session.Text();
  }
}

}  // namespace
}  // namespace testkit
