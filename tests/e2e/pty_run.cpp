/*
 * Starts one program on a pseudo-terminal and keeps the bytes it writes. They come in only when a
 * method calls ReadAvailable, which appends them to bytes_; no thread reads in between. Screen
 * replays all of bytes_ into a fresh model terminal at each look, and WaitFor and Text build on
 * it. The destructor ends and reaps the child before it closes the master side.
 */
#include "tests/e2e/pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

extern char** environ;

namespace testkit {

PtyRun::PtyRun(const SessionSetup& setup) : rows_(setup.rows ? setup.rows : 25), cols_(setup.cols ? setup.cols : 80) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view var(*e);
    if (var.starts_with("LANG=") || var.starts_with("LC_") || var.starts_with("TERM=") ||
        var.starts_with("COLORTERM=") || var.starts_with("LANGUAGE="))
      continue;
    env.emplace_back(var);
  }
  // Replaces a variable, so a later call wins. The name is compared with its '=': LANG= drops
  // LANG=C.UTF-8 but would leave LANGUAGE=en. Pre: `var` holds a '=', or the empty name would
  // match every entry.
  auto set = [&](const std::string& var) {
    std::string name = var.substr(0, var.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(var);
  };
  set("TERM=" + setup.term);
  set("LANG=C.UTF-8");
  for (const auto& var : setup.environment) set(var);
  std::vector<std::string> args = {setup.program};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  // These point into `args` and `env`, which must not change from here to execve.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  struct winsize ws {};
  ws.ws_row = uint16_t(setup.rows);
  ws.ws_col = uint16_t(setup.cols);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (!setup.workDir.empty() && chdir(setup.workDir.c_str()) != 0) _exit(126);
    // No PATH search is done, so the program needs a path; _exit keeps the child from running the
    // test's own exit handlers.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtyRun::~PtyRun() {
  if (pid_ > 0) {
    // The program puts the terminal back on SIGTERM; what it still writes
    // is read so that it never blocks on a full terminal.
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A result of 0 means still running; SIGKILL is followed by a blocking waitpid so that no
    // zombie stays.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      ReadAvailable(10);
    }
  }
  if (master_ >= 0) close(master_);
}

void PtyRun::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

void PtyRun::ReadAvailable(int timeoutMs) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) bytes_.append(buf, size_t(n));
}

const std::string& PtyRun::Bytes() {
  ReadAvailable(0);
  return bytes_;
}

pc::testing::FakeTerminal PtyRun::Screen(bool utf8) {
  ReadAvailable(0);
  // A sequence still arriving is left for the next look.
  std::string complete = bytes_;
  // Only the last ESC is looked at: a tail of ESC [ 3 has no final byte and is cut, ESC [ 3 1 m
  // stays.
  size_t esc = complete.rfind('\x1b');
  if (esc != std::string::npos) {
    size_t end = esc + 1;
    bool done = false;
    if (end < complete.size() && (complete[end] == '(' || complete[end] == ')')) {
      done = end + 1 < complete.size();
    } else if (end < complete.size() && complete[end] == '[') {
      for (size_t i = end + 1; i < complete.size() && !done; ++i) done = complete[i] >= 0x40 && complete[i] <= 0x7E;
    }
    if (!done) complete.resize(esc);
  }
  if (utf8) {
    // Steps back over continuation bytes to the lead byte: a tail of E2 94 gives back 1 and len 3,
    // so the character is cut; E2 94 80 stays.
    size_t at = complete.size();
    size_t back = 0;
    while (at > 0 && back < 4 && (uint8_t(complete[at - 1]) & 0xC0) == 0x80) --at, ++back;
    if (at > 0 && uint8_t(complete[at - 1]) >= 0xC0) {
      uint8_t lead = uint8_t(complete[at - 1]);
      size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (back + 1 < len) complete.resize(at - 1);
    }
  }
  pc::testing::FakeTerminal term(rows_, cols_);
  term.utf8 = utf8;
  term.Feed(complete);
  return term;
}

bool PtyRun::WaitFor(const std::function<bool(const pc::testing::FakeTerminal&)>& ok, bool utf8, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (ok(Screen(utf8))) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ReadAvailable(50);
  }
}

std::string PtyRun::Text(bool utf8) {
  pc::testing::FakeTerminal term = Screen(utf8);
  std::string text;
  for (int r = 0; r < rows_; ++r) text += term.Row(r) + "\n";
  return text;
}

}  // namespace testkit
