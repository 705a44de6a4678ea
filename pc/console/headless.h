// A console with no terminal behind it: keys and mouse events are scripted,
// the screen is read back from video memory. Tests boot a PC on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/machine/console.h"
#include "pc/machine/machine.h"

namespace pc {

struct HeadlessOptions {
  int rows = 50;  // the "terminal" size: 43/50-row modes need rows
  int cols = 80;
  bool color = true;  // a colour terminal (gives vga when DOSDISPLAY is unset)
  bool mouse = true;  // reports mouse events (gives a driver when DOSMOUSE is unset)
};

std::unique_ptr<Console> MakeHeadlessConsole(const HeadlessOptions& options = {});

namespace headless {

// Scripted input, consumed in order as the program reads. A key goes into
// the BIOS buffer when the program waits for input (never more than fits).
// Each wait takes one item, so type-ahead a program throws away never eats
// the script; a press followed by its release (a click) is taken as one.
void PushKey(uint16_t code);
// Terminal bytes fed through the same decoder the real terminal uses.
void PushTerminalBytes(const std::string& bytes);
// Mouse: a press, a release, a move to a cell (0-based).
void PushMouse(uint8_t kind /*MouseEvent::Kind*/, uint8_t button, int row, int col);

// Called when the program waits for input and nothing scripted is left; it
// may look at the screen and push more. Returning false means "nothing more
// will come": the wait then gets Esc (011Bh) so the program can unwind, and
// after 1000 such waits in a row the process aborts with a message instead
// of hanging.
using WaitHook = std::function<bool()>;
void SetWaitHook(WaitHook hook);
// How many waits found the script empty (a test asserts this stays 0).
int StarvedWaits();

// The virtual clock: moves only by Delay, by timed waits, or by this.
void AdvanceClock(uint64_t ms);

// What a terminal would show: the mouse pointer drawn over the cells.
uint16_t ShownCell(int row, int col);  // 0-based; char | attr << 8
// Bytes a program sent to the host terminal as plain lines (before the
// screen was first used, after it ended, the parting lines).
const std::string& HostOutput();
// The part of it written to standard error.
const std::string& HostErrors();
int BellCount();
// Frames the PC sent to the console: flushes while the screen is in use.
int FramesShown();

}  // namespace headless
}  // namespace pc
