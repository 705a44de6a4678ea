// The console on the real terminal the program runs in.
#pragma once

#include <memory>

#include "pc/console/console.h"

namespace pc {

struct TerminalOptions {
  int inFd = 0;                  // keys and mouse reports come from here
  int outFd = 1;                 // the screen goes here
  int escTimeoutMs = 50;         // a lone Esc is told apart after this long
};

// Uses the given descriptors when they are a terminal, else the process's
// controlling terminal. Without any terminal the console still works: no
// colour, no mouse, plain output.
std::unique_ptr<Console> MakeTerminalConsole(const TerminalOptions& options = {});

}  // namespace pc
