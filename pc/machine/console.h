// Where the PC's screen, keyboard and mouse are: the real terminal or a
// headless stand-in for tests. The video, keyboard and mouse services talk
// to the one console Boot was given; nothing above pc/ sees this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// One picture of the screen as the console is to show it.
struct ScreenFrame {
  const uint8_t* cells = nullptr;  // character and attribute per cell, row after row
  int rows = 25, cols = 80;
  bool blink = true;  // attribute bit 7 blinks (else bright background)
  bool mono = false;  // attributes as a monochrome display shows them
  bool cursorVisible = true;
  bool cursorBlock = false;  // else an underline
  int cursorRow = 0, cursorCol = 0;
  bool pointerShown = false;  // the mouse's software text pointer
  int pointerRow = 0, pointerCol = 0;
  uint16_t pointerCell = 0;  // character | attribute << 8 shown there
  // Where the terminal is larger than the screen: the colour (0..15) the
  // area outside is painted in, -1 the terminal's own; and the host text
  // of the first row below the screen (UTF-8, any bytes; empty: none).
  int border = -1;
  std::string_view hostLine;
};

class Console {
 public:
  virtual ~Console() = default;

  // Brought up by Boot and down by Shutdown.
  virtual bool Start(std::string& error) = 0;
  virtual void Stop() = 0;

  // The terminal's size and what it can do.
  virtual int Rows() const = 0;
  virtual bool HasColor() const = 0;
  virtual bool HasMouse() const = 0;

  // The program started using the screen: from here on the console shows
  // frames instead of plain lines.
  virtual void EnterScreen() = 0;
  // Sends what changed since the last frame (everything when `full`).
  virtual void Show(const ScreenFrame& frame, bool full) = 0;

  // Waits up to `timeoutMs` (negative: no limit) for input and hands what
  // came to the keyboard and the mouse. True when something was handed on.
  virtual bool Wait(int timeoutMs) = 0;
  // Takes in what has arrived without waiting.
  virtual void Poll() = 0;

  // Plain text for the host terminal (UTF-8, lines ending in LF) on
  // standard output (1) or standard error (2).
  virtual void WriteHost(int handle, std::string_view text) = 0;
  virtual void Bell() = 0;

  // A child program gets the terminal in its normal state and gives it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // After Suspend: keys are read again (raw) while the terminal keeps its
  // normal screen; Resume takes the screen back as well.
  virtual void ResumeInput() {}
};

}  // namespace pc
