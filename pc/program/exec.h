// DOS EXEC (4Bh 00h) and the child's exit code (4Dh). The program's DOS name
// is mapped to its host file and started as a child process with the
// terminal handed to it, in the DOS current directory, with the environment
// in host form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console/lent_terminal.h"

namespace pc {

// Memory DOS must find free for a child, in paragraphs (32 KB): a program
// that holds all memory gets error 8, as on a PC.
constexpr uint16_t kChildParagraphs = 0x0800;

// Runs `program` (a DOS name: full, relative, or COMMAND.COM) with the DOS
// command tail (blanks separate arguments; a trailing CR ends it). `envSeg`
// is the environment block to give the child, 0 for the current one.
// Returns 0 when the child ran, else 2 not found, 3 path not found, 5 not
// executable (a directory, no execute permission), 8 not enough memory,
// 11 bad format (not a program the host can start). The PC's own
// programs (COMMAND.COM, PKZIP.EXE, PKUNZIP.EXE, LHARC.EXE) get the tail
// unchanged, as one argument.
uint16_t Exec(std::string_view program, std::string_view commandTail, uint16_t envSeg = 0);

// 4Dh: the last child's exit code in AL and how it ended in AH (0 normally,
// 1 by a break or a signal). Read once; afterwards 0.
uint16_t DosExitCode();

// The host arguments a command tail gives: split at blanks; an argument
// that is a DOS path on one of the PC's drives (a drive letter and colon
// first, or a backslash in it) becomes its host path.
std::vector<std::string> HostArguments(std::string_view commandTail);

}  // namespace pc
