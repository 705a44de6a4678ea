// The host's own name of the entry under the bar, on the terminal's first
// row below the screen where it has one: the file or directory an 8.3 name
// such as NXDKWM~F.TXT stands for.
#pragma once

#include <string>

namespace kvn {

// Shows the host path of `dosPath` (a file, a directory, or a drive's root
// as "C:\"). `found`: DOS found the entry; one it did not is shown only
// when it is a drive's root (which find-first never shows), else the row
// shows nothing. Leaves the DOS error state as it was.
void ShowHostNameOf(const std::string& dosPath, bool found);
// Nothing below the screen (an entry that is gone, an empty list).
void ClearHostName();

}  // namespace kvn
