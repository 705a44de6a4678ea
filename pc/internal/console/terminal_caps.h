// What the terminal can do, from its terminfo entry and the environment.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>

#include "pc/video/charset.h"

namespace pc::internal {

struct ProbedTerminal {
  bool known = false;  // TERM names a terminfo entry
  int colors = 0;      // 0, 8 or 16
  bool trueColor = false;
  bool mouse = false;           // reports mouse events
  bool scrollRegion = false;    // ANSI scroll regions with line insert and delete
  bool backColorErase = false;  // erased cells take the background colour set
  bool eraseChars = false;      // ANSI erase of characters in place (ECH)
  AlternateCharset alternate;   // the line-drawing set, where the entry has one
};

// The character set to draw in: the locale's codeset (as
// TerminalCharset::LocaleCodeset gives it), except on the Linux console,
// which keeps its own mode: `linuxConsoleUtf8` is its UTF-8 switch there
// (empty elsewhere). A console in its 8-bit mode under a UTF-8 locale is
// drawn in ASCII and its line-drawing set.
std::string TerminalCodeset(const std::string& localeCodeset, const bool* linuxConsoleUtf8);

// `term` and `colorterm` are TERM and COLORTERM (null when unset).
ProbedTerminal ProbeTerminal(int fd, const char* term, const char* colorterm);

}  // namespace pc::internal
