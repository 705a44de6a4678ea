// COMMAND.COM's command lines: internal commands (CD, CHDIR, drive change,
// SET, ECHO, EXIT, DIR, TYPE, VER, IF, PAUSE, REM), programs found in the current
// directory or along PATH with COM, EXE or BAT, and batch files run line by
// line with %0 to %9.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/command/output.h"

namespace pc::command {

struct Session {
  Writer out;
  bool echo = true;
  bool exitRequested = false;
  uint16_t errorLevel = 0;  // exit code of the last program
};

// Runs one command line.
void RunLine(Session& session, std::string_view line);

// Runs a batch file (a DOS name) with its arguments (%1 onwards); %0 is
// the name as given.
void RunBatch(Session& session, const std::string& dosName, std::string_view name,
              const std::vector<std::string>& args);

// A program as COMMAND.COM looks for it: `word` with its own extension, or
// with COM, EXE and BAT in turn; in the directory it names, else in the
// current directory and then along PATH. The full DOS name, or empty.
std::string FindProgram(std::string_view word);

// The text DOS prints for an EXEC error.
std::string ExecErrorText(uint16_t error);

}  // namespace pc::command
