// A temporary folder of the host for one test, removed with everything in
// it (read-only folders included) when the test is done. For drives that
// must share host folders, such as one drive inside another:
//
//   testkit::TempDir top;
//   testkit::TestPc pc({.drives = {{.letter = 'C', .hostDir = top.Sub("home")},
//                                  {.letter = 'D', .hostDir = top.Path()}}});
#pragma once

#include <string>
#include <string_view>

namespace testkit {

class TempDir {
 public:
  // In `parent` when given (another host file system, such as /dev/shm),
  // else in the system's temporary folder. Path() is empty when it could
  // not be made.
  explicit TempDir(std::string_view parent = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // A folder below it (made when missing), as a host path.
  std::string Sub(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace testkit
