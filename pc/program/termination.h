// How a program of the PC ends: its exit procedures, the keystrokes it left
// for the next program, and the PC going down.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pc {

// Exit procedures run when the program ends by any way (EndProgram,
// TerminateProgram, a break through DOS's own INT 23h), the last added first,
// each once.
using ExitProc = std::function<void()>;
void AddExitProc(ExitProc proc);

// The program's normal end, called by its main: runs the exit procedures,
// shuts the PC down and, when a complete key line is pending in the BIOS
// keyboard buffer, hands it to COMMAND.COM (/C) in the DOS current directory
// the program left. Returns `exitCode` for main to return.
int EndProgram(int exitCode);
// DOS 4Ch: the same, then the process ends with `exitCode`.
[[noreturn]] void TerminateProgram(int exitCode);

// The keys from the head of the BIOS keyboard buffer up to the first Enter
// (1C0Dh), taken out of the buffer, as characters; nothing (and the buffer
// untouched) when no complete line is there.
std::optional<std::string> TakePendingKeyLine();

}  // namespace pc
