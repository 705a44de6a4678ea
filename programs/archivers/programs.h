// The three archivers of the distribution, each run with its command line
// split into words; they return the program's exit code: 0 when every
// member the line names arrived (or was packed), else what went wrong.
//
// PKZIP [-a|-u|-f|-d|-v|-m] [-r] [-p] [-whs] [-e0|-ex] archive[.ZIP] [files...]
// PKUNZIP [-v|-t] [-o] [-n] [-d|-j] archive[.ZIP] [target\] [members...]
// LHARC a|u|m|x|e|l|v|t|d [/r] [/x] [/o] [/a] archive[.LZH] [target\] [files...]
#pragma once

#include <string>
#include <vector>

namespace pc::archivers {

int RunPkzip(const std::vector<std::string>& args);
int RunPkunzip(const std::vector<std::string>& args);
int RunLharc(const std::vector<std::string>& args);

// What main does for each: boots the PC, runs, ends the program.
int ProgramMain(int argc, char** argv, int (*run)(const std::vector<std::string>&));

}  // namespace pc::archivers
