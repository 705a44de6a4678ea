// The main program's state for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace kvn {

struct MainState {
  char CurrentDrive = 'C';      // the drive the tree shows
  std::string RootDir;          // the start-up drive's root, "C:\"
  std::string FileSpec;         // path and mask the file pane lists
  bool UpperCaseNames = false;  // names in capitals (Caps Lock at start)
  bool QuitRequested = false;
  bool QuitEscaped = false;
  uint8_t PaneRect[4] = {};  // x1, y1, x2, y2 of the pane of the last click
};

MainState& Main();

}  // namespace kvn
