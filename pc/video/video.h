// The BIOS video services and the text screen. The screen is video memory:
// cells of a CP437 character and an attribute byte at VideoSegment():0000,
// row after row, that programs read and write directly. The renderer sends
// what changed to the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"

namespace pc {

DisplayClass Display();  // the display class of this PC
bool IsColorDisplay();   // false for mono, and in modes 2 and 7

uint8_t VideoMode();              // 2, 3 or 7
void SetVideoMode(uint8_t mode);  // clears the screen, 25 rows, normal font
int ScreenRows();                 // 25, 43 or 50
int ScreenCols();                 // 80

// The 8x8 font: 43 rows on EGA, 50 on VGA. Taken only where the display
// class is EGA or better and the terminal has the rows; returns whether the
// screen now has more than 25 rows. Off gives 25 rows back.
bool SetFont8x8(bool on);

// Attribute bit 7: true blinking foreground, false bright background.
void SetBlink(bool blink);
bool BlinkEnabled();

// Cursor position (0-based row and column, as the BIOS counts) and shape
// (scan lines; start bit 5 set hides it, as INT 10h function 1 does).
void SetCursorPos(int row, int col);
void GetCursorPos(int& row, int& col);
void SetCursorShape(uint8_t start, uint8_t end);
void GetCursorShape(uint8_t& start, uint8_t& end);

uint16_t VideoSegment();  // B800h colour, B000h mono
uint8_t* ScreenCells();   // video memory, 2 bytes a cell

// The BIOS teletype (INT 10h 0Eh): CR, LF, backspace, the bell, scrolling
// inside the text window rows top..bottom (1-based; default the whole screen).
void Teletype(uint8_t ch, uint8_t attr = 0x07);
void SetTeletypeWindow(int top, int bottom);
void Bell();

// Sends the changed cells to the terminal now. Done by the PC before every
// wait for input; long work without input calls FlushIfDue.
void FlushScreen();
// Flushes when the last flush is at least 50 ms ago.
void FlushIfDue();
// The run-time's Delay: waits `ms` (pc/machine/clock.h), the screen flushed first.
void Delay(unsigned ms);

// A full redraw on the next flush (after a child program had the terminal).
void InvalidateScreen();

// Where the terminal is larger than the screen, the area outside it is the
// display's border: painted in `color` (0..15, as the VGA's overscan
// register of INT 10h AX=1001h takes it), or in the terminal's own colour
// for -1, as at boot. A mode set leaves it as it is: the program that set
// it still owns the terminal around its screen.
void SetBorderColor(int color);
int BorderColor();

// A line of host text shown on the terminal's first row below the screen,
// where it has one, in the terminal's own colours: a host path as the host
// spells it (any bytes; what is not printable UTF-8 is shown escaped, never
// sent raw). Empty: that row is part of the border. Kept until set again.
void SetHostLine(std::string_view text);
const std::string& HostLine();

}  // namespace pc
