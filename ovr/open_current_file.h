// Enter on a file of the file pane: a program runs at once.
#pragma once

namespace kvn::ovr {

// The file pane's current entry: a .COM, .EXE or .BAT file runs without the
// edit prompt, and the pane is read again afterwards. Other files are left
// to the viewers (nothing happens to them yet).
void OpenCurrentFile();

}  // namespace kvn::ovr
