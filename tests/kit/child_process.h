// Runs a program as a child process and collects what it writes, for tests
// that start the built programs themselves or host tools such as tmux.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct ChildOptions {
  std::vector<std::string> argv;    // argv[0] is looked up along PATH when it has no '/'
  std::vector<std::string> setEnv;  // NAME=value, added to (or replacing in) this process's environment
  bool dropDosVariables = false;    // leave out this process's DOS* variables first
  std::string cwd;                  // empty: this process's
  bool inputFromNull = false;       // standard input from /dev/null
  bool mergeStderr = false;         // standard error into the collected output
  bool detach = false;              // a session of its own, with no controlling terminal
};

struct ChildResult {
  std::string out;
  int exitCode = -1;  // -1 when it did not exit normally
};

ChildResult RunChild(const ChildOptions& options);

}  // namespace testkit
