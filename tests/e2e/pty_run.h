// A program of the distribution on a pseudo-terminal of the test's own, with
// no terminal multiplexer between: the very bytes it sends are kept, and
// replayed into a model terminal to read the screen back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "pc/video/fake_terminal_testing.h"
#include "tests/e2e/tmux_session.h"

namespace testkit {

class PtyRun {
 public:
  // The program, its arguments, folder, size and TERM from `setup`; its
  // environment is this process's without any locale variable, LANG=C.UTF-8,
  // then `setup.environment` (which may name another LANG). Rows and
  // columns of 0: a terminal that reports no size (the screen is read as
  // 80x25).
  explicit PtyRun(const SessionSetup& setup);
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(std::string_view bytes);
  // Everything the program sent so far.
  const std::string& Bytes();
  // The screen the bytes so far make, read as UTF-8 or as an 8-bit set.
  pc::testing::FakeTerminal Screen(bool utf8);
  // Reads until `ok` holds for the screen; false after `timeoutMs`.
  bool WaitFor(const std::function<bool(const pc::testing::FakeTerminal&)>& ok, bool utf8, int timeoutMs = 10000);
  // The screen's rows as text, for failure messages.
  std::string Text(bool utf8);

 private:
  void ReadAvailable(int timeoutMs);
  int rows_, cols_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string bytes_;
};

}  // namespace testkit
