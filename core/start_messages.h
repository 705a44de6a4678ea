// What the program says before its main screen exists, and the exit codes
// it ends with.
#pragma once

#include <string_view>

namespace kvn {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

// A message before the main screen exists: one line on standard output,
// ending in CR LF.
void WriteLine(std::string_view text);

}  // namespace kvn
