// Running programs from the file manager in a real terminal: a program from
// the file pane with its line edited, its output, the swap messages and the
// pause; the DOS shell and EXIT; Ctrl+C inside a child.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tests/e2e/program_drive.h"

namespace testkit {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPauseAfterRunOffset = 0x0E77;

void WriteProgram(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// Drive C holds the program's directory with copies of KVN.EXE and KVN.OVR
// (PauseAfterRun switched on in the copy) and C:\TOOLS with the children.
class RunDrive : public ProgramDrive {
 public:
  RunDrive() : ProgramDrive({"KVN.EXE", "KVN.OVR", "COMMAND.COM"}) {
    if (!Ready()) return;
    fs::create_directories(root_ / "tools");
    // The child shows its arguments, and looks at the swap file beside it.
    WriteProgram(root_ / "tools" / "show",
                 "echo \"args: $*\"\n"
                 "if [ -e 'kestravo.$$$' ]; then echo \"swap file: $(/usr/bin/getfattr --only-values -n "
                 "user.DOSATTRIB 'kestravo.$$$' 2>&1)\"; else echo 'swap file: none'; fi\n"
                 "echo done > '" +
                     (root_ / "tools" / "ran.txt").string() +
                     "'\n"
                     "echo 'Enter ends me'\nread line\n");
    WriteProgram(root_ / "tools" / "wait", "echo 'waiting for Ctrl+C'\nwhile :; do :; done\n");
  }

  bool SetPauseAfterRun() const {
    fs::path exe = root_ / "kvndir" / "KVN.EXE";
    std::ifstream in(exe, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t at = bytes.find(std::string("\x08KESTRAVO", 9));
    if (at == std::string::npos) return false;
    bytes[at + kPauseAfterRunOffset] = 1;
    std::ofstream(exe, std::ios::binary | std::ios::trunc) << bytes;
    return true;
  }

  // EMS pages 0: the image goes to the swap file.
  SessionSetup Setup(unsigned emsPages) const {
    SessionSetup setup = ProgramDrive::Setup();
    setup.environment.push_back("DOSEMS=" + std::to_string(emsPages));
    setup.environment.push_back("SHELL=/bin/sh");
    return setup;
  }

 private:
  const fs::path& root_ = Root();
};

bool MainScreen(const TermScreen& s) { return s.Row(1).rfind("▌ALT▐ C: ", 0) == 0; }

// From the tree: TOOLS listed in the file pane, the bar on `entry` (its
// first letter is the one the ALT set's search moves the bar by).
void OpenTools(TmuxSession& session, const std::string& entry) {
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).rfind("C:\\", 0) == 0; })) << session.Text();
  session.Keys("End");  // C:\TOOLS sorts last
  ASSERT_TRUE(session.WaitForText("C:\\TOOLS")) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 34).glyph == "-"; })) << session.Text();
  session.Type(entry.substr(0, 1));
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) { return s.Row(25).find(entry) != std::string::npos; }))
      << session.Text();
}

TEST(RunInTmux, AProgramWithItsLineEditedThenTheSwapMessagesAndThePause) {
  for (unsigned ems : {256u, 0u}) {
    RunDrive drive;
    ASSERT_TRUE(drive.Ready());
    ASSERT_TRUE(drive.SetPauseAfterRun());
    TmuxSession session(drive.Setup(ems));
    ASSERT_TRUE(session.Started());
    OpenTools(session, "SHOW");
    session.Keys("F3");
    ASSERT_TRUE(session.WaitForText("<ENTER> to run: C:\\TOOLS\\SHOW.EXE")) << session.Text();
    ASSERT_TRUE(session.WaitForText("You may edit line before running.")) << session.Text();
    session.Keys("End");
    session.Type(" one two");
    session.Keys("Enter");
    const std::string where = ems ? "EMS" : "Disk";
    // The child has the terminal: its output, and the swap file it finds
    // in its directory (hidden and system) when there is no EMS.
    ASSERT_TRUE(session.WaitForText("Enter ends me")) << session.Text();
    EXPECT_NE(session.Text().find("args: ONE TWO"), std::string::npos) << session.Text();
    const std::string child = session.Text();
    size_t at = child.find("swap file: ");
    ASSERT_NE(at, std::string::npos) << child;
    std::string attr = child.substr(at + 11, child.find('\n', at) - at - 11);
    if (ems) {
      EXPECT_EQ(attr, "none");
    } else {
      ASSERT_EQ(attr.rfind("0x", 0), 0u) << attr;
      EXPECT_EQ(std::stoi(attr.substr(2), nullptr, 16) & 0x06, 0x06) << attr << ": hidden and system";
    }
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitForText(" Press key to return to Kestravolin...")) << session.Text();
    std::string text = session.Text();
    EXPECT_NE(text.find(" Returning to Kestravolin..."), std::string::npos) << text;
    EXPECT_NE(text.find("bytes, Kestravolin from " + where + "..."), std::string::npos) << text;
    EXPECT_NE(text.find("bytes, Kestravolin to " + where + "..."), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(drive.Root() / "tools" / "ran.txt"));
    session.Keys("Space");
    ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
    EXPECT_FALSE(fs::exists(drive.Root() / "tools" / "kestravo.$$$")) << "the swap file is gone";
    LeaveFileManager(session, 2);
  }
}

TEST(RunInTmux, TheDosShellShowsTheShellPromptAndExitComesBack) {
  RunDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup(256));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  session.Keys("F5");
  ASSERT_TRUE(session.WaitForText("Type \"EXIT\" for Kestravolin")) << session.Text();
  TermScreen shell = session.Screen();
  // The two coloured lines: half blocks on red, shaded blocks on blue and
  // the date in yellow; then the reminder in bold and the path prompt.
  int row = 1;
  while (row < 25 && shell.Row(row).find("▌▌░░") == std::string::npos) ++row;
  ASSERT_LT(row, 25) << session.Text();
  EXPECT_EQ(shell.At(row, 1).bg, 1) << "red";
  EXPECT_EQ(shell.At(row, 3).bg, 4) << "blue";
  EXPECT_EQ(shell.At(row, 5).fg % 8, 3) << "the date in yellow";
  EXPECT_EQ(shell.Row(row + 1).rfind("▌▌▌▌ Type \"EXIT\" for Kestravolin", 0), 0u) << shell.Row(row + 1);
  EXPECT_EQ(shell.Row(row + 2).rfind("C:\\", 0), 0u) << shell.Row(row + 2);
  EXPECT_NE(shell.Row(row + 2).find(">"), std::string::npos) << shell.Row(row + 2);
  session.Type("EXIT");  // as the prompt says, in capitals
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  LeaveFileManager(session);
}

TEST(RunInTmux, TheApplicationsMenuRunsAnEntryAndStoresAndLoadsItsList) {
  RunDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup(256));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  session.Keys("F9");
  ASSERT_TRUE(session.WaitForText(" User Applications ")) << session.Text();
  ASSERT_TRUE(session.WaitForText("S-Save Apps   R-Retrieve Apps   C-Copy")) << session.Text();

  // F7: the program picked in the browser, then its line and its title.
  session.Keys("F7");
  ASSERT_TRUE(session.WaitForText(" Application Search Window ")) << session.Text();
  session.Keys("End");  // C:\ lists KVNDIR and TOOLS; TOOLS is the last
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("SHOW")) << session.Text();
  session.Type("S");
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("Command line-> C:\\TOOLS\\SHOW.EXE")) << session.Text();
  session.Keys("End");
  session.Type(" from menu");
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" MENU Item Name->")) << session.Text();
  session.Type("Show");
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" SHOW ")) << session.Text();

  // Enter runs it; the menu is there again afterwards.
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("Enter ends me")) << session.Text();
  EXPECT_NE(session.Text().find("args: FROM MENU"), std::string::npos) << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText(" User Applications ")) << session.Text();

  // S stores the list, R loads a file of one entry a line.
  session.Keys("M-s");
  ASSERT_TRUE(session.WaitForText(" ie: C:\\KVNDIR\\APPS.LST")) << session.Text();
  session.Type("C:\\APPS.LST");
  session.Keys("Enter");
  fs::path list = drive.Root() / "apps.lst";
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen&) { return fs::exists(list) && fs::file_size(list) == 2200; }))
      << session.Text();
  {
    std::ifstream in(list, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string command = "C:\\TOOLS\\SHOW.EXE FROM MENU";
    EXPECT_EQ(bytes.substr(0, 80), command + std::string(80 - command.size(), ' '));
    EXPECT_EQ(bytes.substr(80, 30), "SHOW" + std::string(26, ' '));
  }
  std::ofstream(drive.Root() / "lines.lst") << "C:\\TOOLS\\WAIT.EXE\r\nSecond\r\n";
  session.Keys("M-r");
  ASSERT_TRUE(session.WaitForText(" Name of file to retrieve list of applications.")) << session.Text();
  session.Keys("C-y");
  session.Type("C:\\LINES.LST");
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) {
    for (int r = 1; r <= 25; ++r)
      if (s.Row(r).find(" SHOW ") != std::string::npos) return false;
    return true;
  })) << session.Text();
  session.Keys("Escape");
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  LeaveFileManager(session);
}

// The figure in front of " free ram" on the first row.
long FreeRam(const TermScreen& s) {
  std::string row = s.Row(1);
  size_t end = row.find(" free ram");
  if (end == std::string::npos) return -1;
  size_t start = row.find_last_of(' ', end - 1) + 1;
  std::string digits;
  for (char c : row.substr(start, end - start))
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? -1 : std::stol(digits);
}

TEST(RunInTmux, StartedAgainFromItsOwnDosShellItHasLessMemory) {
  RunDrive drive;
  ASSERT_TRUE(drive.Ready());
  TmuxSession session(drive.Setup(256));
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return MainScreen(s) && FreeRam(s) > 0; })) << session.Text();
  const long first = FreeRam(session.Screen());
  session.Keys("F5");
  ASSERT_TRUE(session.WaitForText("Type \"EXIT\" for Kestravolin")) << session.Text();
  session.Type((drive.Root() / "kvndir" / "KVN.EXE").string());
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return MainScreen(s) && FreeRam(s) > 0; })) << session.Text();
  const long second = FreeRam(session.Screen());
  EXPECT_LT(second, first - 20000) << "the first one and its shell keep their memory";
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("y");
  ASSERT_TRUE(session.WaitForText("Type \"EXIT\" for Kestravolin")) << session.Text();
  session.Type("exit");
  session.Keys("Enter");
  ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) { return MainScreen(s) && FreeRam(s) == first; }))
      << session.Text();
  LeaveFileManager(session);
}

TEST(RunInTmux, AMissingProgramAndCtrlCInAChildLeaveTheFileManagerRunning) {
  RunDrive drive;
  ASSERT_TRUE(drive.Ready());
  // Links whose program has gone, relative, absolute into the drive and
  // absolute out of it: the file manager starts with them on the drive, the
  // pane lists them (GONE.EXE ...), DOS cannot start them.
  fs::create_symlink("nowhere", drive.Root() / "tools" / "gone.exe");
  fs::create_symlink(drive.Root() / "tools" / "nowhere", drive.Root() / "tools" / "lost.exe");
  fs::create_symlink("/nonexistent-kvn-e2e/prog", drive.Root() / "tools" / "far.exe");
  fs::create_symlink("/nonexistent-kvn-e2e/dir", drive.Root() / "farlink");
  TmuxSession session(drive.Setup(256));
  ASSERT_TRUE(session.Started());
  OpenTools(session, "GONE");
  for (const char* name : {"GONE", "LOST", "FAR"}) {
    session.Type(std::string(1, name[0]));
    ASSERT_TRUE(WaitFor(session, [&](const TermScreen& s) { return s.Row(25).find(name) != std::string::npos; }))
        << name << "\n"
        << session.Text();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitForText("DOS error! 2")) << name << "\n" << session.Text();
    session.Keys("Space");
    ASSERT_TRUE(WaitFor(session, MainScreen)) << name << "\n" << session.Text();
  }

  // Enter on a program runs it at once; Ctrl+C ends the child alone.
  session.Type("W");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.Row(25).find("WAIT") != std::string::npos; }))
      << session.Text();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("waiting for Ctrl+C")) << session.Text();
  session.Keys("C-c");
  ASSERT_TRUE(WaitFor(session, MainScreen)) << session.Text();
  // Still at work: Tab makes the tree the active pane.
  session.Keys("Tab");
  ASSERT_TRUE(WaitFor(session, [](const TermScreen& s) { return s.At(4, 2).glyph == "-"; })) << session.Text();
  // The terminal's Ctrl+C reached the shell that keeps the test's pane as
  // well, so the pane goes with the program: no exit status to read.
  session.Keys("Escape");
  ASSERT_TRUE(session.WaitForText("Do you want to QUIT Kestravolin ?")) << session.Text();
  session.Type("y");
}

}  // namespace
}  // namespace testkit
