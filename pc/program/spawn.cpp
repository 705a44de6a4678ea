/*
 * Runs a host program and waits for it, learning through a close-on-exec pipe whether it could be
 * started at all. The child writes its errno there only when chdir or execve fails; a successful
 * execve closes the pipe, so the parent reads end of file and keeps just the wait status. The
 * parent ignores Ctrl+C and the quit key meanwhile and puts its old handlers back at the end.
 */
#include "pc/internal/program/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace pc::internal {

SpawnResult SpawnAndWait(const std::string& file, const std::vector<std::string>& argv,
                         const std::vector<std::string>& env, const std::string& cwd) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe there.
  std::vector<char*> args, vars;
  // The pointers borrow the strings' storage, and execve needs each array closed by a null.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {errno, 0};

  // While the child has the terminal, a Ctrl+C there is the child's.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // execve keeps ignored signals ignored and the signal mask as it is, so both are reset here,
    // or the new program would inherit the parent's deafness to Ctrl+C.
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
  // The read below sees end of file only when no write end is left open, this one included.
  close(report[1]);
  if (pid < 0) {
    result.error = errno;
  } else {
    int childError = 0;
    ssize_t got;
    do got = read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    if (got == sizeof childError) result.error = childError;
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

uint16_t ExitWord(int status) {
  if (WIFEXITED(status)) return uint16_t(WEXITSTATUS(status) & 0xFF);
  return 0x0100;  // ended by a signal: what DOS says of a break
}

}  // namespace pc::internal
