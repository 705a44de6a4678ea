/*
 * Checks a run from the outside: what the child did, which screen showed the messages and what is
 * left behind. The children are host shell scripts stored on the test PC's C drive under DOS
 * names; they write to ran.txt, which the tests read back. RunnerPc sets up the PC, the engine and
 * the settings, and has to stand for as long as the run it serves. Waits for a key are answered by
 * a hook that records the screen first, so a test sees whether the runner paused and what was
 * visible then.
 */
#include "run/program_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/overlaid.h"
#include "kit/environment.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "pc/console/headless.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/ems/ems.h"
#include "pc/video/video.h"
#include "settings/config_block.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

// The overlaid FirstWord, as KVN.OVR gives it.
std::string TestFirstWord(std::string_view text, int number) {
  // A blank text gives an empty word. When no blank follows the word, find returns npos and substr
  // clamps the huge count to the end of the text.
  size_t at = text.find_first_not_of(' ');
  if (number != 1 || at == std::string_view::npos) return {};
  return std::string(text.substr(at, text.find(' ', at) - at));
}

// A PC with the engine started and the runner's outside routines in place.
struct RunnerPc {
  explicit RunnerPc(testkit::PcSetup setup = {}) : pc(std::move(setup)) {
    entries.FirstWord = &TestFirstWord;
    UseOverlaidEntries(&entries);
    // InitSwapEngine pokes its break stub into the PC's memory, so it needs pc to be built
    // already.
    InitSwapEngine();
    Config().PauseAfterRun = 0;
    Config().TallScreen = 0;
    // Something drawn: the screen is in use, so standard output goes there.
    kit::WriteAt("main screen", 3, 5, 0x1E);
    pc::FlushScreen();
  }
  // The hook captures this and the entries are a member, so both are unhooked before the members
  // go.
  ~RunnerPc() {
    pc::headless::SetWaitHook({});
    UseOverlaidEntries(nullptr);
    Config().PauseAfterRun = 0;
  }
  void Program(const std::string& relative, const std::string& body) {
    pc.WriteHostFile('C', relative, "#!/bin/sh\n" + body);
    chmod(pc.HostPath('C', relative).c_str(), 0755);
  }
  // The rows shown each time the program waits for a key; each wait gets
  // one key.
  void WatchWaits() {
    pc::headless::SetWaitHook([this] {
      std::string screen;
      for (int r = 1; r <= 12; ++r) {
        // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the erase below
        // empties it.
        std::string row = pc.Row(r);
        // Each message keeps its own blanks; the row's padding goes.
        row.erase(row.find_last_not_of(' ') + 1);
        screen += row + "\n";
      }
      waits.push_back(screen);
      pc.Key(kit::key::kEnter);
      return waits.size() < 5;
    });
  }
  std::string Ran(const std::string& name = "ran.txt") const { return pc.ReadHostFile('C', name); }

  OverlaidEntries entries{};
  testkit::TestPc pc;
  std::vector<std::string> waits;
};

std::string CurrentDir() {
  std::string dir;
  pc::GetCurrentDir(0, dir);
  return dir;
}

TEST(RunProgram, RunsAProgramFileInItsOwnDirectory) {
  RunnerPc r;
  r.Program("bin/tool.exe",
            "echo \"$*\" > '" + r.pc.HostPath('C', "ran.txt") + "'\npwd >> '" + r.pc.HostPath('C', "ran.txt") + "'\n");
  RunProgram("C:\\BIN\\TOOL.EXE -A X.ZIP", false);
  EXPECT_EQ(r.Ran(), "-A X.ZIP\n" + fs::canonical(r.pc.HostPath('C', "bin")).string() + "\n");
  EXPECT_EQ(CurrentDir(), "C:\\BIN") << "the program's directory stays current";
  EXPECT_EQ(r.pc.Text(3, 5, 11), "main screen") << "the screen comes back";
  EXPECT_EQ(r.pc.Attr(3, 5), 0x1E);
  EXPECT_FALSE(kit::BlinkOn()) << "bright backgrounds again";
  EXPECT_EQ(kit::GetCursorShape(), kit::CursorShape::Hidden);
  // Neither store may outlive the run: no swap file in the program's directory, which is current
  // by then, and one EMS handle in all.
  EXPECT_FALSE(fs::exists(r.pc.HostPath('C', "bin/kestravo.$$$")));
  uint16_t handles = 0;
  pc::EmsHandleCount(handles);
  EXPECT_EQ(handles, 1);
}

TEST(RunProgram, IgnoresWhatIsNoProgramOrCannotBeFound) {
  RunnerPc r;
  r.Program("tool.exe", "echo ran > '" + r.pc.HostPath('C', "ran.txt") + "'\n");
  r.pc.WriteHostFile('C', "notes.txt", "x");
  // C:\TOOL names an existing program without its extension and still must not run. The empty and
  // the blank line have no first word.
  for (const char* line : {"C:\\NOTES.TXT", "C:\\NONE.EXE", "", "   ", "C:\\TOOL"}) {
    RunProgram(line, false);
    EXPECT_FALSE(fs::exists(r.pc.HostPath('C', "ran.txt"))) << line;
  }
}

TEST(RunProgram, TheEditPromptRunsTheEditedLineOrNothing) {
  RunnerPc r;
  r.Program("tool.exe", "echo \"$*\" > '" + r.pc.HostPath('C', "ran.txt") + "'\n");
  // Esc: nothing runs.
  std::vector<std::string> rows;
  pc::headless::SetWaitHook([&] {
    rows.push_back(r.pc.Row(kit::ScreenHeight() - 1));
    rows.push_back(r.pc.Row(kit::ScreenHeight()));
    r.pc.Key(kit::key::kEsc);
    return rows.size() < 4;
  });
  RunProgram("C:\\TOOL.EXE", true);
  EXPECT_FALSE(fs::exists(r.pc.HostPath('C', "ran.txt")));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("Press <ESC> or <Right Mouse> to quit.  You may edit line before running.", 0), 0u)
      << rows[0];
  EXPECT_EQ(rows[1].rfind(" <ENTER> to run: C:\\TOOL.EXE", 0), 0u) << rows[1];
  pc::headless::SetWaitHook({});
  // Typed arguments, then Enter.
  r.pc.Key(kit::key::kEnd);
  r.pc.Type(" one");
  r.pc.Key(kit::key::kEnter);
  RunProgram("C:\\TOOL.EXE", true);
  EXPECT_EQ(r.Ran(), "ONE\n") << "the prompt types capitals";
}

TEST(RunProgram, SwapMessagesThePauseAndTheShellPromptForTheChild) {
  // 256 EMS pages lead to the EMS store; with none the engine falls back to a swap file, and the
  // messages must name the right one.
  for (unsigned ems : {256u, 0u}) {
    RunnerPc r({.emsPages = ems});
    r.Program("tool.exe", "printf '%s' \"$PROMPT\" > '" + r.pc.HostPath('C', "ran.txt") + "'\n");
    Config().PauseAfterRun = 1;
    r.WatchWaits();
    kit::EnvRec before = kit::CurrentEnvironment();
    // Host output may already hold text, so its length is noted and the part from before the run
    // is cut off.
    const size_t hostBefore = pc::headless::HostOutput().size();
    RunProgram("C:\\TOOL.EXE", false);
    ASSERT_EQ(r.waits.size(), 1u) << ems;
    const std::string where = ems ? "EMS" : "Disk";
    // BytesToSwap keeps its value after the run, because releasing the store does not clear it, so
    // the figure in the messages can be asked for here.
    const std::string bytes = std::to_string(BytesToSwap());
    // The lines go to the terminal's own screen, where the child wrote, and
    // stay there while the key is awaited; the PC's screen shows none.
    const std::string host = pc::headless::HostOutput().substr(hostBefore);
    EXPECT_EQ(host, "Swap " + bytes + " bytes, Kestravolin to " + where + "...\n Returning to Kestravolin... \n Swap " +
                        bytes + " bytes, Kestravolin from " + where + "... \n Press key to return to Kestravolin... \n")
        << ems;
    EXPECT_EQ(r.waits[0].find("Kestravolin"), std::string::npos) << r.waits[0];
    EXPECT_EQ(r.pc.Row(3).substr(4, 11), "main screen") << "the file manager's screen is back";
    EXPECT_NE(r.Ran().find("Type \"EXIT\" for Kestravolin$_$P$G"), std::string::npos) << r.Ran();
    EXPECT_EQ(r.Ran().rfind("$_$e[0;41m$e[1m", 0), 0u) << r.Ran();
    EXPECT_EQ(kit::CurrentEnvironment().seg, before.seg) << "the program's own environment again";
    // PROMPT was for the child alone: the environment in force before the run still has none.
    EXPECT_EQ(kit::GetEnvVar(before, "PROMPT"), "");
  }
}

TEST(RunProgram, WithoutPauseTheScreenComesBackAtOnce) {
  RunnerPc r;
  r.Program("tool.exe", "exit 3\n");
  r.WatchWaits();
  RunProgram("C:\\TOOL.EXE", false);
  EXPECT_TRUE(r.waits.empty()) << "an exit code of its own is not reported";
}

TEST(RunProgram, AChildThatFailsKeepsItsOutputWhenAskedEvenWithoutPause) {
  struct Case {
    const char* what;
    const char* body;
    bool asked;  // a PauseWhenChildFails stands
    bool waits;
  } cases[] = {
      {"fails, asked", "echo 'PKUNZIP: 1 of 2 members not unpacked'\nexit 1\n", true, true},
      {"succeeds, asked", "exit 0\n", true, false},
      {"fails, not asked", "exit 3\n", false, false},
  };
  for (const Case& c : cases) {
    RunnerPc r;
    r.Program("tool.exe", c.body);
    r.WatchWaits();
    const size_t hostBefore = pc::headless::HostOutput().size();
    {
      // The guard is made in the asked cases alone, and the optional takes it down at the end of
      // the block, before the checks.
      std::optional<PauseWhenChildFails> keep;
      if (c.asked) keep.emplace();
      RunProgram("C:\\TOOL.EXE", false);
    }
    EXPECT_EQ(r.waits.size(), c.waits ? 1u : 0u) << c.what;
    if (!c.waits) continue;
    const std::string host = pc::headless::HostOutput().substr(hostBefore);
    EXPECT_NE(host.find(" The program ended with exit code 1. \n Returning to Kestravolin... "), std::string::npos)
        << c.what << "\n"
        << host;
    EXPECT_NE(host.find(" Press key to return to Kestravolin... \n"), std::string::npos) << c.what << "\n" << host;
    EXPECT_EQ(r.pc.Row(3).substr(4, 11), "main screen") << "the file manager's screen is back after the key";
  }
}

TEST(RunCommandLine, ReportsWhatStoppedTheRun) {
  struct Case {
    const char* what;
    testkit::PcSetup setup;
    const char* line;
    const char* message;
    bool onTerminal;        // below the swap line on the terminal's own screen, else on the PC's
    bool diskFull = false;  // the host takes no more than a few bytes of a file
  };
  // The cases stop at three stages: EXEC fails after the swap, no store is obtained, and the copy
  // to the swap file breaks off. In the second the engine returns before it sends a run event, so
  // the message is looked for on the PC's screen.
  Case cases[] = {
      {"no interpreter behind COMSPEC", {}, "C:\\NONE.BAT", "DOS error! 2", true},
      {"no store",
       {.drives = {{.letter = 'C', .readOnly = true}}, .emsPages = 0},
       "C:\\TOOL.EXE",
       "Unable to allocate EMS or Disk space!",
       false},
      {"a swap file the disk cannot hold",
       {.emsPages = 0},
       "C:\\TOOL.EXE",
       "Unable to write Kestravolin to the swap file C:\\KESTRAVO.$$$: the disk is full!",
       true,
       true},
  };
  for (Case& c : cases) {
    RunnerPc r(c.setup);
    r.Program("tool.exe", "echo ran > '" + r.pc.HostPath('C', "ran.txt") + "'\n");
    r.WatchWaits();
    const size_t hostBefore = pc::headless::HostOutput().size();
    // A file-size limit makes the host's writes short, as a full disk does.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    if (c.diskFull) {
      rlimit small = limit;
      // 4096 bytes is below the engine's file chunk of up to 32768, so its write comes back short.
      // The hard limit is left alone, which lets the old soft limit be set again.
      small.rlim_cur = 4096;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    RunCommandLine(c.line);
    // The limit holds for the whole process, so it is lifted before the checks and the later
    // cases.
    if (c.diskFull) setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(fs::exists(r.pc.HostPath('C', "ran.txt")), false) << c.what << ": nothing ran";
    EXPECT_FALSE(fs::exists(r.pc.HostPath('C', "kestravo.$$$"))) << c.what;
    ASSERT_EQ(r.waits.size(), 1u) << c.what << ": the message waits for a key";
    const std::string shown = c.onTerminal ? pc::headless::HostOutput().substr(hostBefore) : r.waits[0];
    EXPECT_NE(shown.find(std::string(c.message) + (c.onTerminal ? "\n Press key" : "\n")), std::string::npos)
        << c.what << "\n"
        << shown;
    EXPECT_FALSE(kit::BlinkOn()) << c.what;
  }
}

TEST(RunCommandLine, OtherFilesAndTheShellGoThroughTheInterpreter) {
  RunnerPc r;
  r.Program("COMMAND.COM", "echo \"$*\" >> '" + r.pc.HostPath('C', "ran.txt") + "'\n");
  // go.bat would write "direct" if it were started by itself; the interpreter script writes the
  // arguments it was given.
  r.Program("go.bat", "echo direct >> '" + r.pc.HostPath('C', "ran.txt") + "'\n");
  r.pc.WriteHostFile('C', "notes.txt", "x");
  // The runs append to one file, so the expected text fixes their order too. NOTES.TXT gives the
  // same line as the shell, without its own name, while the batch file is handed over with its
  // argument.
  RunCommandLine("COMMAND.COM");
  RunCommandLine("C:\\NOTES.TXT");
  RunCommandLine("C:\\GO.BAT 1");
  // The second interpreter is COMSPEC's, named in full.
  EXPECT_EQ(r.Ran(), "/C C:\\COMMAND.COM\n/C C:\\COMMAND.COM\n/C C:\\GO.BAT 1\n");
}

}  // namespace
}  // namespace kvn
