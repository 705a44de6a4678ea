// The DOS prompt, and the user's own host shell started in its place when
// COMMAND.COM runs without /C.
#pragma once

#include <string>
#include <string_view>

namespace pc::command {

// PROMPT's $ codes: $_ line break, $e Esc, $d date, $t time, $p drive and
// directory, $g >, $l <, $b |, $q =, $$ $, $n drive, $v version, $h a
// backspace that takes the character before it back. Empty: $P$G.
std::string RenderPrompt(std::string_view prompt);

// How the rendered prompt reaches a host shell, by the shell's name: the
// text for its PS1 (`ps1`), or, for bash, which reads its own start-up file
// and would set PS1 again, the lines of a start-up file (`rcfile`). A
// POSIX shell gets the lines of a file for ENV (`envfile`). Both files make
// EXIT (as the DOS prompt asks) and Exit leave the shell as exit does.
struct ShellPrompt {
  std::string ps1;
  std::string rcfile;
  std::string envfile;
};
ShellPrompt PromptForShell(std::string_view shellPath, const std::string& rendered);

// Starts SHELL of the environment (else /bin/sh) in the DOS current directory with the
// prompt, waits for it and returns its exit code.
int RunHostShell();

}  // namespace pc::command
