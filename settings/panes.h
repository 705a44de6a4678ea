// The two panes of the main screen: the directory tree of the current drive
// and the list of the directory chosen in it, both built from the
// configuration block, and what switches their display styles.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvn {

// The pane argument every operation and the pull-down menu pass.
constexpr uint8_t kFilePaneArg = 0;
constexpr uint8_t kTreePaneArg = 2;

// Pane 0 switches the file pane between names only and full lines, pane 2
// the tree between branch lines and full paths; other values do nothing.
// BriefList and TreeLines follow.
void ToggleListStyle(uint8_t pane);

// What the panes and the other pick windows call when they cannot read a
// drive or a directory: the message and the retry line on the bottom rows.
// Esc ends the program with exit code 1; any other key or button makes the
// start-up root the current directory and returns so that the read is
// tried again.
void PaneErrorHandler(std::string_view message);

}  // namespace kvn
