// A program of the PC told to end (SIGTERM, a hang-up) while a child runs
// on the terminal: the child is ended first, the program's exit procedures
// run, the terminal gets its own modes back, and the program ends by the
// signal as it would have.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/boot/boot.h"
#include "pc/console/terminal.h"
#include "pc/dos/memory_blocks.h"
#include "pc/dos/paths.h"
#include "pc/machine/memory.h"
#include "pc/program/exec.h"
#include "pc/program/termination.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads what the terminal shows until `done` says so or 20 seconds have
// gone (a bound, so that a fault fails the test instead of hanging it).
template <typename Done>
bool ReadUntil(int master, std::string& seen, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) seen.append(buf, size_t(n));
    }
  }
  return true;
}

TEST(EndingSignal, WhileAChildRunsTheChildEndsFirstThenTheProgramWithItsExitProcedures) {
  struct Case {
    const char* what;
    int sig;
    const char* trap;  // what the child does with signals
  };
  const Case cases[] = {
      {"SIGTERM, a child that ends by it", SIGTERM, ""},
      {"SIGTERM, a child that ignores it as an interactive shell does", SIGTERM, "trap '' TERM\n"},
      {"a hang-up", SIGHUP, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    const std::string drive = dir.Path();
    const std::string pidFile = drive + "/child.pid", marker = drive + "/exit-procs-ran";
    {
      std::ofstream script(drive + "/stay.exe");
      script << "#!/bin/sh\n"
             << c.trap << "echo $$ > '" << pidFile << ".new'\nmv '" << pidFile << ".new' '" << pidFile
             << "'\nwhile :; do sleep 0.05; done\n";
    }
    chmod((drive + "/stay.exe").c_str(), 0755);

    int master = -1;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    const pid_t program = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(program, 0);
    if (program == 0) {
      pc::BootOptions options;
      options.machine.drives = {{.letter = 'C', .hostDir = drive}};
      options.console = pc::MakeTerminalConsole();
      options.hostCwd = drive;
      options.hostEnvironment = {"PATH=/usr/bin:/bin"};
      options.programPath = drive + "/TEST.EXE";
      std::string error;
      if (!pc::Boot(std::move(options), error)) _exit(3);
      pc::AddExitProc([marker] { std::ofstream(marker) << "ran"; });
      uint16_t largest = 0;
      pc::DosResizeBlock(pc::PrefixSeg(), 0x2000, largest);
      pc::Exec("C:\\STAY.EXE", "");
      _exit(4);  // the child ended without the signal
    }
    // Whatever goes wrong below, no process of the test outlives it.
    struct Reap {
      pid_t pid;
      int master;
      bool done = false;
      ~Reap() {
        if (!done) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
        }
        close(master);
      }
    } reap{program, master};
    std::string seen;
    ASSERT_TRUE(ReadUntil(master, seen, [&] { return fs::exists(pidFile); })) << seen;
    const pid_t child = pid_t(std::stol(ReadAll(pidFile)));
    ASSERT_GT(child, 0);
    struct termios raw {};
    tcgetattr(master, &raw);
    EXPECT_TRUE(raw.c_lflag & ICANON) << "the child has the terminal in its normal modes";

    ASSERT_EQ(kill(program, c.sig), 0);
    int status = 0;
    ASSERT_TRUE(ReadUntil(master, seen, [&] { return waitpid(program, &status, WNOHANG) == program; })) << seen;
    reap.done = true;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
    const bool childLeft = kill(child, 0) == 0;
    EXPECT_FALSE(childLeft) << "the child is gone";
    if (childLeft) kill(child, SIGKILL);
    EXPECT_TRUE(fs::exists(marker)) << "the exit procedures ran";
    struct termios after {};
    tcgetattr(master, &after);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
  }
}

}  // namespace
