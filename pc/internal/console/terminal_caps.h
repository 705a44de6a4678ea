// What the terminal can do, from its terminfo entry and the environment.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

namespace pc::internal {

struct ProbedTerminal {
  bool known = false;       // TERM names a terminfo entry
  int colors = 0;           // 0, 8 or 16
  bool trueColor = false;
  bool mouse = false;       // reports mouse events
  bool scrollRegion = false;  // ANSI scroll regions with line insert and delete
};

// `term` and `colorterm` are TERM and COLORTERM (null when unset).
ProbedTerminal ProbeTerminal(int fd, const char* term, const char* colorterm);

}  // namespace pc::internal
