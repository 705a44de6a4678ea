/*
 * Runs a command to its end and returns its output and exit status. RunChild builds the argument
 * and environment arrays, then forks; the child puts its output on a pipe and becomes the command,
 * while the parent reads the pipe to its end and then reaps the child.
 */
#include "tests/kit/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

extern char** environ;

namespace testkit {
namespace {

std::string_view NameOf(std::string_view assignment) { return assignment.substr(0, assignment.find('=')); }

std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view var(*e);
    if (options.dropDosVariables && var.rfind("DOS", 0) == 0) continue;
    bool replaced = false;
    // Names are compared whole, so setting PATH leaves a PATHS variable in place.
    for (const auto& set : options.setEnv) replaced = replaced || NameOf(set) == NameOf(var);
    if (!replaced) env.emplace_back(var);
  }
  env.insert(env.end(), options.setEnv.begin(), options.setEnv.end());
  return env;
}

}  // namespace

ChildResult RunChild(const ChildOptions& options) {
  ChildResult result;
  if (options.argv.empty()) return result;
  // Everything the child needs is made before the fork.
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argv, envp;
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return result;
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  if (pid == 0) {
    if (options.detach) setsid();
    if (options.inputFromNull) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(out[1], 1);
    if (options.mergeStderr) dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's write end must be closed, or read would never report the end of the output.
  close(out[1]);
  char buf[4096];
  ssize_t got;
  while ((got = read(out[0], buf, sizeof buf)) > 0) result.out.append(buf, size_t(got));
  close(out[0]);
  int status = 0;
  // Waiting comes after reading: a child that fills the pipe blocks until someone reads.
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testkit
