// Starting a host child process and waiting for it, for Exec, for
// COMMAND.COM's host shell and for the hand-over of a pending key line at
// exit. Never through a shell string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct SpawnResult {
  int error = 0;   // errno of a failed start, 0 when the child ran
  int status = 0;  // the wait status
};

SpawnResult SpawnAndWait(const std::string& file, const std::vector<std::string>& argv,
                         const std::vector<std::string>& env, const std::string& cwd);

// The same with the terminal handed to the child in its normal state, and
// taken back (with a full redraw) when the child has ended.
SpawnResult RunWithTerminal(const std::string& file, const std::vector<std::string>& argv,
                            const std::vector<std::string>& env, const std::string& cwd);

// The 4Dh word of a wait status.
uint16_t ExitWord(int status);

}  // namespace pc
