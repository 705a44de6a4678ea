// Start-up from the overlaid set-up on: key sets, font, windows, Caps Lock,
// mouse, help, cursor and blink, the backdrop while the drive is read, the
// two panes, the key mode, and the hand-over to the command loop.
#pragma once

namespace kvn {

// Fits the stored window rectangles to the screen's rows.
void FitWindowsToScreen();
// The software text pointer and the pointer shapes of the pick lists, the
// help windows and the pull-down menus, when a mouse driver is there.
void SetUpMouse();
// The help handler (F1 and both buttons) of the pick lists, menus, editor
// and browser.
void AttachHelpHook();
// The file pane's search and KeyModeLabel from KeyMode.
void ApplyKeyMode();

// Everything after the overlaid set-up and the key set up to the first turn
// of the command loop: the font, the windows, Caps Lock, the mouse, the
// help handler, cursor and blink, the backdrop while the panes are built
// and read, the panes drawn with the tree active, the key mode.
void PrepareMainScreen();
// PrepareMainScreen, then the command loop; returns the exit code.
int RunMainScreen();

}  // namespace kvn
