// Testing and creating target directories, and the question both programs
// ask before they create one.
#pragma once

#include <string_view>

namespace common {

// True when `path` names an existing directory (a root such as C:\ or C:
// included). Looks at no more than the first 67 characters and tests the
// name with a dot appended, as DOS takes a directory. The pending DOS error
// is left as it was.
bool DirExists(std::string_view path);

// Creates `path` and every missing directory above it. A failed level does
// not stop the walk. Afterwards the pending DOS error is 0 when every
// needed directory was made, else the code of the first creation that
// failed (the levels below it fail for want of it). Directories made
// before a failure stay.
void MakeDirs(std::string_view path);

enum class TargetDir {
  Ready,     // it was there, or it has just been made
  Declined,  // the user said NO or ESC
  Failed,    // a level could not be made: the bell has sounded
};

struct TargetDirQuestion {
  std::string_view question = " * Make new directory ? ";
  // Blank the two bottom rows after a NO or ESC (the installer does; some
  // callers clean up themselves).
  bool blankOnDecline = true;
};

// The confirmation around MakeDirs, for a target given with its trailing
// backslash (C:\TOOLS\KVN\): when DirPart(target) is missing, shows it on
// the last row in 4Eh, asks the question, and on YES makes it. The bottom
// rows are blank afterwards except after a decline without blanking.
TargetDir ConfirmTargetDir(std::string_view target, const TargetDirQuestion& ask = {});

}  // namespace common
