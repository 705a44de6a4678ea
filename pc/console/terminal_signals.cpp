#include "pc/internal/console/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pc::internal {
namespace {

// What a fatal signal restores, kept where a handler may reach it.
struct Restore {
  int outFd = -1;
  int inFd = -1;
  bool haveModes = false;
  struct termios modes {};
  char sequence[160] = {};
  size_t length = 0;
};
Restore restore;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// Every signal whose default ends the process (SIGKILL and SIGSTOP aside,
// which nothing can catch; SIGXFSZ the PC ignores, so that a write beyond a
// file-size limit is a short write).
constexpr int kFatalSignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,    SIGFPE,
                                 SIGILL,  SIGABRT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGSYS,  SIGTRAP, SIGIO,   SIGSTKFLT, SIGPWR};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction previous[kFatalCount];
struct sigaction previousWinch, previousCont;

void RestoreTerminal() {
  if (restore.outFd >= 0 && restore.length) {
    ssize_t ignored = write(restore.outFd, restore.sequence, restore.length);
    (void)ignored;
  }
  if (restore.inFd >= 0 && restore.haveModes) tcsetattr(restore.inFd, TCSAFLUSH, &restore.modes);
}

void OnFatalSignal(int sig) {
  RestoreTerminal();
  restore.outFd = restore.inFd = -1;
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnWake(int sig) {
  resized = 1;
  if (sig == SIGCONT) continued = 1;
  if (wakePipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void RestoreAtExit() { RestoreTerminal(); }

}  // namespace

void ArmTerminalRestore(int outFd, int inFd, const struct termios* modes) {
  restore.outFd = outFd;
  restore.inFd = inFd;
  restore.haveModes = modes != nullptr;
  if (modes) restore.modes = *modes;
  static bool atExitSet = false;
  if (!atExitSet) std::atexit(RestoreAtExit);
  atExitSet = true;
}

void SetTerminalRestoreSequence(std::string_view sequence) {
  size_t n = std::min(sequence.size(), sizeof restore.sequence);
  std::memcpy(restore.sequence, sequence.data(), n);
  restore.length = n;
}

void DisarmTerminalRestore() { restore = Restore{}; }

bool InstallTerminalSignals() {
  if (wakePipe[0] < 0) {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    // With standard input or output closed the pipe would take their
    // numbers, and a read of the terminal would read the pipe instead.
    for (int& fd : wakePipe) {
      if (fd > 2) continue;
      int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (moved < 0) return false;
      close(fd);
      fd = moved;
    }
  }
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &fatal, &previous[i]);
  struct sigaction wake {};
  wake.sa_handler = OnWake;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &wake, &previousWinch);
  // Whoever stopped us may have changed the terminal's modes meanwhile.
  sigaction(SIGCONT, &wake, &previousCont);
  return true;
}

void UninstallTerminalSignals() {
  if (wakePipe[0] < 0) return;
  for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &previous[i], nullptr);
  sigaction(SIGWINCH, &previousWinch, nullptr);
  sigaction(SIGCONT, &previousCont, nullptr);
  for (int& fd : wakePipe) {
    close(fd);
    fd = -1;
  }
}

int TerminalWakeFd() { return wakePipe[0]; }

void DrainTerminalWake() {
  char buf[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool TakeContinue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace pc::internal
