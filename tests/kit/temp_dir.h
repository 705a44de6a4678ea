// Temporary folders for tests: made fresh under the temporary directory,
// removed again without ever following a link, and removed at exit by the
// process that made them when a test ends the process early (a death test,
// a program's own exit).
#pragma once

#include <string>
#include <string_view>

namespace testkit {

// "<temp>/<prefix>-XXXXXX"; empty (and a test failure) when none can be made.
std::string MakeTempDir(std::string_view prefix);
// Removes a folder made by MakeTempDir, with everything in it.
void RemoveTempDir(const std::string& dir);
// Removes a tree: directories get their owner's permissions back first so
// that an ordinary user can empty them; a link is removed, never followed.
void RemoveTree(const std::string& path);

}  // namespace testkit
