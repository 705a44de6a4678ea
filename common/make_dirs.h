// Testing and creating target directories, and the question both programs
// ask before they create one.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The full path DOS takes for `path`: drive and current directory added,
// "." and ".." resolved inside the drive (never above its root), upper
// case. Empty for a name that can be no path (a drive that does not exist,
// characters DOS forbids, too long).
std::string ResolvedDir(std::string_view path);

// A directory as the messages name it: the one it comes to when the path
// goes through "." or ".." (C:\SUB\..\NEW is C:\NEW), else as written.
std::string DirToShow(std::string_view dir);

// True when `path` names an existing directory (a root such as C:\ or C:
// included), taken as DOS takes it (C:\SUB\.. is C:\). Looks at no more
// than the first 67 characters. The pending DOS error is left as it was.
bool DirExists(std::string_view path);

// Creates `path` and every missing directory above it, the path taken as
// DirExists takes it. A failed level does not stop the walk. Afterwards
// the pending DOS error is 0 when every needed directory was made, else the
// code of the first creation that failed (the levels below it fail for want
// of it). Directories made before a failure stay.
void MakeDirs(std::string_view path);

// DirExists and MakeDirs for a path of host names, as the long-name
// services take it (up to 260 characters, names up to 255 bytes): a level
// that is missing is made under its name exactly as written, case kept.
bool HostDirExists(std::string_view path);
// DirToShow for such a path: "." and ".." worked out, a ".." at the root
// staying there as DOS has it.
std::string HostDirToShow(std::string_view dir);
void MakeHostDirs(std::string_view path);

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
