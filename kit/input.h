// Keys and mouse buttons read through one channel, and the mouse helpers
// the components use. Rows and columns are 1-based.
#pragma once

#include <cstdint>

namespace kit {

// Waits for the next key, or a mouse button held down, and returns its code:
// keys as the BIOS gives them; buttons as key::kMouseLeft (0xEF00), Right
// (0xEE00), Both (0xED00), Middle (0xEC00). A button gives its code for as
// long as it is held; a press and release that came and went between two
// reads still gives its code once.
uint16_t ReadKeyOrButton();
// Waits for the next key; mouse events that come meanwhile are dropped.
uint16_t ReadKeyOnly();
// True when a key or a button code is ready for ReadKeyOrButton.
bool KeyOrButtonPressed();

// Work the screen does not wait for (start-up's search of the archivers
// along PATH): it runs once, at the next read of a key or button, after
// the screen has been sent to the terminal, and before that key is acted
// on; or where RunDeferredWork is called first.
void Defer(void (*work)());
void RunDeferredWork();

bool MouseInstalled();
// Starts the mouse layer: the driver reset and its pointer shown, the state
// the components expect (each hides it around its own drawing and shows it
// again). Without a driver it does nothing.
void InitMouse();
void ShowMouse();
void HideMouse();
// Where the pointer was for the last button code (or is now, before any).
int MouseRow();
int MouseCol();
// Whether that position lies in columns x1..x2, rows y1..y2 (inclusive).
bool MouseInside(int x1, int y1, int x2, int y2);
// The buttons held now were acted on: they give no code until they are let
// go or pressed again.
void LetGoHeldButtons();
// Throws away pending presses and releases; a button still held counts
// as let go (see ReadKeyOrButton).
void FlushMouseQueue();
// Waits, without polling, until no button is held any more or a key comes;
// after a key the held button counts as let go.
void WaitForButtonRelease();

// The pointer as a software text cursor: the cell under it shown as
// (cell AND screenMask) XOR cursorMask.
void SetTextPointer(uint16_t screenMask, uint16_t cursorMask);
// Keeps the pointer in columns x1..x2, rows y1..y2.
void SetMouseWindow(int x1, int y1, int x2, int y2);

}  // namespace kit
