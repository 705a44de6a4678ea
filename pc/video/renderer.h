// Turns screen frames into the bytes a terminal needs, sending only what
// changed since the last frame: it keeps a copy of what the terminal was
// sent, and the terminal's cursor and drawing attributes as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine/console.h"
#include "pc/video/charset.h"

namespace pc {

struct TerminalCaps {
  int rows = 25, cols = 80;     // the terminal's size
  int colors = 16;              // 0 (none), 8, 16 or more
  bool trueColor = false;       // 24-bit colour: the exact VGA palette
  bool cursorShape = true;      // understands DECSCUSR
  bool scrollRegion = false;    // scroll regions (DECSTBM) with line insert and delete
  bool backColorErase = false;  // erased cells take the background colour set
  bool eraseChars = false;      // erases characters in place (ECH)
  // How the terminal's line discipline passes line ends: CR goes to the
  // first column (no CR to LF mapping), and LF goes to the first column of
  // the next row (LF sent as CR LF).
  bool carriageReturn = true;
  bool newlineReturns = false;
};

class Renderer {
 public:
  void SetCaps(const TerminalCaps& caps);
  const TerminalCaps& Caps() const { return caps_; }
  // The character set the cells are written in (UTF-8 unless set).
  void SetCharset(const TerminalCharset& charset);
  // The next Render repaints the whole terminal.
  void Invalidate() { valid_ = false; }
  // Appends to `out` what brings the terminal to `frame`.
  void Render(const ScreenFrame& frame, std::string& out);

  // True while the last frame gave the notice instead of the screen.
  bool ShowingNotice() const { return notice_; }

  // The notice on a terminal too small for the screen.
  static constexpr const char* kTooSmall = "Please enlarge the terminal to at least 80 columns and 25 rows.";

 private:
  struct Pen {
    int fg = -1, bg = -1;  // terminal colours as set, -1 the default
    bool bold = false, blink = false, underline = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  Pen PenFor(uint8_t attr, bool blink, bool mono) const;
  // True when blanks in `pen` can be erased rather than written.
  bool Erases(const Pen& pen) const;
  void SetPen(const Pen& pen, std::string& out);
  void MoveTo(int row, int col, std::string& out);
  void AppendColor(bool background, int pcColor, std::string& out) const;
  // Moves rows of the terminal with its scroll region where that saves
  // writing cells; true when it did.
  bool ScrollOnce(const std::vector<uint16_t>& next, int rows, int cols, std::string& out);
  // Writes the glyph of `code` (a blank when `hidden`), entering or leaving
  // the alternate character set as it needs.
  void PutGlyph(uint8_t code, bool hidden, std::string& out);
  void LeaveAlternate(std::string& out);
  // The pen that paints the area outside the screen in `border`.
  Pen BorderPen(int border) const;
  // Erases from (row, col) to the end of the row (or of the terminal, when
  // `below`) in `border`.
  void EraseOutside(int row, int col, int border, bool below, std::string& out);
  // The area outside the screen, and the host line, where they changed.
  void PaintOutside(const ScreenFrame& frame, int border, std::string& out);

  TerminalCaps caps_;
  TerminalCharset charset_;
  bool alternate_ = false;       // the terminal draws in its alternate set
  bool valid_ = false;           // shown_ and the pen hold what the terminal has
  bool notice_ = false;          // the too-small notice is up
  std::vector<uint16_t> shown_;  // cells as last sent, character | attribute << 8
  std::vector<uint8_t> dirty_;   // rows whose cells the terminal has blanked
  std::vector<uint16_t> next_;   // the frame's cells, while a frame is sent
  int shownRows_ = 0, shownCols_ = 0;
  bool shownBlink_ = true, shownMono_ = false;
  Pen pen_;
  int row_ = -1, col_ = -1;  // the terminal's cursor; -1 unknown
  int cursorVisible_ = -1;   // -1 unknown
  int cursorBlock_ = -1;
  // Outside the screen: the colour it shows (-1 the terminal's own), the
  // host line as last sent, and rows whose part beside the screen a scroll
  // blanked in the terminal's own colour.
  int shownBorder_ = -1;
  std::string shownHostLine_;
  std::vector<uint8_t> besideDirty_;
};

}  // namespace pc
