// The console on the real terminal the program runs in.
#pragma once

#include <memory>

#include "pc/machine/console.h"

namespace pc {

struct TerminalOptions {
  int inFd = 0;            // keys and mouse reports come from here
  int outFd = 1;           // the screen goes here
  int escTimeoutMs = 100;  // a lone Esc is told apart after this long
};

// Draws on `outFd` when it is a terminal and reads keys from `inFd`. Output
// that is not a terminal shows no screen (standard output still gets its
// lines); input that is not a terminal is decoded as it comes, and its end
// gives Esc to every wait. Without a terminal: no colour, no mouse.
std::unique_ptr<Console> MakeTerminalConsole(const TerminalOptions& options = {});

}  // namespace pc
