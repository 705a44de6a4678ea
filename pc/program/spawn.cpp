#include "pc/program/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "pc/internal/console/streams.h"
#include "pc/internal/machine/power.h"
#include "pc/internal/program/termination_internal.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

// The signals that end a process by default and may come from outside while
// a child runs (a kill, the terminal hanging up). SIGINT and SIGQUIT are the
// child's alone (Ctrl+C at the terminal) and ignored here meanwhile; the
// faults of the program itself (SIGSEGV and the like) cannot happen in a
// wait and keep their handling.
constexpr int kEndingSignals[] = {SIGTERM,   SIGHUP,  SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

// How long a child has to end after the signal is passed on to it, and
// after the hang-up that follows (an interactive shell ignores SIGTERM);
// then it is killed.
constexpr long kGraceMs = 1000;
constexpr long kHangUpGraceMs = 4000;

bool IsEnding(int sig) {
  for (int ending : kEndingSignals)
    if (sig == ending) return true;
  return false;
}

long NowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Pre: the ending signals and SIGCHLD are blocked, so each one waits in
// `watched` until it is taken here. Waits for the child; once a signal has
// come to end this process, the child is asked to end too, then told the
// terminal hung up, then killed. Returns that signal, 0 when none came.
int WaitForChild(pid_t pid, const sigset_t& watched, int& status) {
  int ending = 0, passedOn = 0;
  long deadline = 0;
  for (;;) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) break;
    // Until a signal is passed on, and once the child is killed, the wait
    // has no end of its own.
    const bool timed = passedOn != 0 && passedOn != SIGKILL;
    struct timespec left {};
    if (timed) {
      long ms = std::max(0L, deadline - NowMs());
      left = {ms / 1000, (ms % 1000) * 1'000'000};
    }
    int sig = sigtimedwait(&watched, nullptr, timed ? &left : nullptr);
    if (sig > 0 && IsEnding(sig) && ending == 0) ending = sig;
    if (ending != 0 && passedOn == 0) {
      passedOn = ending;
      kill(pid, ending);
      deadline = NowMs() + kGraceMs;
    } else if (sig < 0 && errno == EAGAIN && timed) {
      passedOn = passedOn == SIGHUP ? SIGKILL : SIGHUP;
      kill(pid, passedOn);
      deadline = NowMs() + kHangUpGraceMs;
    }
  }
  // One that came after the child had ended is taken as well.
  struct timespec none {};
  sigset_t endingOnly = watched;
  sigdelset(&endingOnly, SIGCHLD);
  int late = sigtimedwait(&endingOnly, nullptr, &none);
  if (ending == 0 && late > 0) ending = late;
  return ending;
}

// The process was to end while the child ran: now that the child is gone,
// it ends as the signal would have ended it, after the program's exit
// procedures (the swap store, temporary files) and with the terminal back
// in its own modes.
[[noreturn]] void EndBySignal(int sig) {
  if (Booted()) {
    internal::PowerOff();
  } else {
    internal::RunExitProcs();
  }
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

SpawnResult SpawnAndWait(const std::string& file, const std::vector<std::string>& argv,
                         const std::vector<std::string>& env, const std::string& cwd) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe there.
  std::vector<char*> args, vars;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {errno, 0};

  // While the child has the terminal, a Ctrl+C there is the child's.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // A signal that would end this process while the child runs is kept for
  // after the child: ending now would leave the child on the terminal with
  // nobody in charge, and the program's store and files behind.
  sigset_t watched, oldMask;
  sigemptyset(&watched);
  for (int sig : kEndingSignals) sigaddset(&watched, sig);
  sigaddset(&watched, SIGCHLD);
  sigprocmask(SIG_BLOCK, &watched, &oldMask);

  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGXFSZ})
      sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int err = 0;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) err = errno;
    if (err == 0) {
      execve(file.c_str(), args.data(), vars.data());
      err = errno;
    }
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  SpawnResult result;
  close(report[1]);
  int ending = 0;
  if (pid < 0) {
    result.error = errno;
  } else {
    int childError = 0;
    ssize_t got;
    do got = read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    if (got == sizeof childError) result.error = childError;
    ending = WaitForChild(pid, watched, result.status);
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  // The signal stays blocked until the program is down.
  if (ending != 0) EndBySignal(ending);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  return result;
}

SpawnResult RunWithTerminal(const std::string& file, const std::vector<std::string>& argv,
                            const std::vector<std::string>& env, const std::string& cwd) {
  internal::SuspendConsole();
  SpawnResult result = SpawnAndWait(file, argv, env, cwd);
  internal::ResumeConsole();
  return result;
}

uint16_t ExitWord(int status) {
  if (WIFEXITED(status)) return uint16_t(WEXITSTATUS(status) & 0xFF);
  return 0x0100;  // ended by a signal: what DOS says of a break
}

}  // namespace pc
