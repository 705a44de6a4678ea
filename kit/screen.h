// The screen layer: cells written straight into video memory, the text
// window and its current attribute, saved screen areas, the cursor and the
// blink switch. Rows and columns are 1-based here, as the callers count;
// nothing ever writes outside the screen's cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"
#include "pc/machine/memory.h"

namespace kit {

int ScreenWidth();   // columns of the current text mode
int ScreenHeight();  // rows of the current text mode
pc::DisplayClass CurrentDisplay();
// True for a colour screen; the monochrome display and the black-and-white
// modes are not.
bool IsColorScreen();

// Writes `text` from (row, col) in `attr` without moving the cursor. Like
// video memory the text runs on into the following row; it stops at the
// last cell of the screen. A start outside the screen writes nothing.
void WriteAt(std::string_view text, int row, int col, uint8_t attr);
// `count` cells from (row, col), running on as WriteAt does.
void FillCells(int row, int col, int count, uint8_t ch, uint8_t attr);
void FillAttrs(int row, int col, int count, uint8_t attr);
// `text` centred in `width` columns from (row, col).
void WriteCentered(std::string_view text, int row, int col, int width, uint8_t attr);

uint8_t CharAt(int row, int col);  // 0 outside the screen
uint8_t AttrAt(int row, int col);
std::string ReadChars(int row, int col, int count);

// A rectangle of cells kept in a heap buffer of the PC while a box covers
// it. The buffer is two bytes a cell (character, attribute), row by row.
class SavedArea {
 public:
  SavedArea() = default;
  ~SavedArea();  // gives the buffer back (without restoring)
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;

  // Columns x1..x2, rows y1..y2, inclusive, clipped to the screen. False
  // when the heap has no room for the buffer or nothing of the rectangle
  // is on the screen; then nothing is held.
  bool Save(int x1, int y1, int x2, int y2);
  // Writes the cells back where they were; the buffer is kept.
  void Restore();
  // Gives the buffer back to the heap.
  void Release();
  bool Holding() const { return !buffer_.IsNull(); }
  uint32_t Bytes() const;

 private:
  pc::FarPtr buffer_{};
  int x1_ = 0, y1_ = 0, x2_ = -1, y2_ = -1;
};

// The text window (columns x1..x2, rows y1..y2, 1-based inclusive): what
// ClearWindow blanks and where standard output scrolls.
struct TextWindow {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
};
void SetWindow(int x1, int y1, int x2, int y2);  // clipped to the screen
void FullScreenWindow();
TextWindow CurrentWindow();
void SetTextAttr(uint8_t attr);
uint8_t TextAttr();
// Blanks the text window in the current text attribute and puts the cursor
// at its top left.
void ClearWindow();

// The hardware cursor.
enum class CursorShape : uint8_t { Hidden, Underline, Half, Block };
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();
void HideCursor();
void NormalCursor();                // the underline
void InsertCursor();                // the shape the line editor shows in insert mode
void OverwriteCursor();             // and in overwrite mode
void GotoRowCol(int row, int col);  // 1-based, clipped
int CursorRow();
int CursorCol();

// Attribute bit 7: true blinking, false bright background.
void SetBlink(bool on);
bool BlinkOn();

// The 8x8 font (43 or 50 rows) on EGA or better; true when the screen now
// has more than 25 rows.
bool SelectFont8x8(bool on);

}  // namespace kit
