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

namespace testkit {

// A temporary folder for one test, removed with everything in it when the
// test is done. For drives that must share host folders, such as one drive
// inside another:
//
//   testkit::TempDir top;
//   testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = top.Sub("home")},
//                                  {.letter = 'D', .hostDir = top.Path()}}});
class TempDir {
 public:
  // In `parent` when given (another host file system, such as /dev/shm),
  // else as MakeTempDir makes them. Path() is empty when it could not be
  // made in `parent`.
  explicit TempDir(std::string_view parent = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // A folder below it (made when missing), as a host path.
  std::string Sub(std::string_view relative) const;

 private:
  std::string path_;
  bool registered_ = false;
};

}  // namespace testkit
