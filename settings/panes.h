// The two panes of the main screen: the directory tree of the current drive
// and the list of the directory chosen in it, both built from the
// configuration block, and what switches their display styles.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/file_pane.h"
#include "settings/tree_pane.h"

namespace kvn {

// The pane argument every operation and the pull-down menu pass.
constexpr uint8_t kFilePaneArg = 0;
constexpr uint8_t kTreePaneArg = 2;

// The panes of the run; null before they are created and after disposal.
TreePaneList* TreePane();
FilePaneList* FilePane();

// Build the panes from TreeWindow / FileWindow, the colours, the buffer
// sizes and the list styles. The tree is marked for its first read: the
// caller shows the scanning message and calls TreePane()->ReadIfDue() (the
// panes' Process reads what is due too); the file pane reads on Read() or
// when it next processes. When the buffer cannot be had the program ends
// with "Kestravolin failed (NewPath)..." or "Kestravolin failed (NewDir)..."
// on standard output and exit code 0.
void CreateTreePane();
// The bytes the tree pane asks for: the capacity of the settings and one
// entry for the root; none for a capacity of no bytes or fewer.
int32_t TreePaneBufferBytes(int32_t treeBufferBytes);
void CreateFilePane();
// What draws again the cells a pane leaves when it moves, shrinks or goes
// (the main screen's backdrop); without it they are blanked in 07h. Kept
// for the panes built later too.
void SetBeneathPanes(kit::Window::Uncover uncover);
// Erases a pane from the screen and disposes of it.
void DisposeTreePane();
void DisposeFilePane();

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

// The zoom item shows 12h while the pane is zoomed and 18h otherwise.
void ShowZoomState(kit::Window& pane, int zoomItem);

}  // namespace kvn
