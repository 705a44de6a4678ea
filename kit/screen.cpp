/*
 * Turns 1-based rows and columns into direct reads and writes of the PC's text cells, two bytes
 * each. Cell access goes through CellIndex, which rejects a start outside the screen, and the run
 * is then cut at the last cell. The text window and its attribute are module state shared by all
 * callers; the screen size is asked for anew on each call, so a change of mode takes effect at
 * once. Cursor positions become 0-based on their way to the video layer.
 */
#include "kit/screen.h"

#include <algorithm>

#include "kit/strings.h"
#include "pc/video/video.h"

namespace kit {

namespace {
TextWindow gWindow{1, 1, 80, 25};
bool gWindowSet = false;  // false: the whole screen, whatever its size
uint8_t gTextAttr = 0x07;

int CellCount() { return ScreenWidth() * ScreenHeight(); }

// Index of a 1-based cell, or -1 when it is off the screen.
int CellIndex(int row, int col) {
  if (row < 1 || col < 1 || row > ScreenHeight() || col > ScreenWidth()) return -1;
  return (row - 1) * ScreenWidth() + (col - 1);
}

uint8_t* Cell(int index) { return pc::ScreenCells() + 2 * index; }
}  // namespace

int ScreenWidth() { return pc::ScreenCols(); }
int ScreenHeight() { return pc::ScreenRows(); }
pc::DisplayClass CurrentDisplay() { return pc::Display(); }
bool IsColorScreen() { return pc::IsColorDisplay(); }

void WriteAt(std::string_view text, int row, int col, uint8_t attr) {
  int at = CellIndex(row, col);
  if (at < 0) return;
  // On an 80x25 screen a text starting at row 25, column 79 has index 1998 of 2000, so only two
  // characters are written.
  int n = std::min<int>(int(text.size()), CellCount() - at);
  for (int i = 0; i < n; ++i) {
    uint8_t* c = Cell(at + i);
    c[0] = uint8_t(text[size_t(i)]);
    c[1] = attr;
  }
}

void FillCells(int row, int col, int count, uint8_t ch, uint8_t attr) {
  int at = CellIndex(row, col);
  if (at < 0 || count <= 0) return;
  int n = std::min(count, CellCount() - at);
  for (int i = 0; i < n; ++i) {
    uint8_t* c = Cell(at + i);
    c[0] = ch;
    c[1] = attr;
  }
}

void FillAttrs(int row, int col, int count, uint8_t attr) {
  int at = CellIndex(row, col);
  if (at < 0 || count <= 0) return;
  int n = std::min(count, CellCount() - at);
  for (int i = 0; i < n; ++i) Cell(at + i)[1] = attr;
}

void WriteCentered(std::string_view text, int row, int col, int width, uint8_t attr) {
  // A negative width must become 0 before the cast, or it would turn into a huge unsigned number.
  WriteAt(Center(text, size_t(std::max(width, 0))), row, col, attr);
}

uint8_t CharAt(int row, int col) {
  int at = CellIndex(row, col);
  return at < 0 ? 0 : Cell(at)[0];
}

uint8_t AttrAt(int row, int col) {
  int at = CellIndex(row, col);
  return at < 0 ? 0 : Cell(at)[1];
}

std::string ReadChars(int row, int col, int count) {
  std::string out;
  int at = CellIndex(row, col);
  if (at < 0 || count <= 0) return out;
  int n = std::min(count, CellCount() - at);
  for (int i = 0; i < n; ++i) out += char(Cell(at + i)[0]);
  return out;
}

// --- saved areas -----------------------------------------------------------

SavedArea::~SavedArea() { Release(); }

uint32_t SavedArea::Bytes() const {
  if (x2_ < x1_ || y2_ < y1_) return 0;
  return uint32_t(x2_ - x1_ + 1) * uint32_t(y2_ - y1_ + 1) * 2;
}

bool SavedArea::Save(int x1, int y1, int x2, int y2) {
  // Must come before the coordinates change: Release computes the size to free from the old ones.
  // The new size is likewise taken from the clipped values below.
  Release();
  x1_ = std::max(x1, 1);
  y1_ = std::max(y1, 1);
  x2_ = std::min(x2, ScreenWidth());
  y2_ = std::min(y2, ScreenHeight());
  if (x2_ < x1_ || y2_ < y1_) return false;
  buffer_ = pc::GetMem(Bytes());
  if (buffer_.IsNull()) return false;
  uint8_t* out = pc::Mem(buffer_);
  int width = x2_ - x1_ + 1;
  for (int row = y1_; row <= y2_; ++row) {
    std::copy_n(Cell(CellIndex(row, x1_)), 2 * width, out);
    out += 2 * width;
  }
  return true;
}

void SavedArea::Restore() {
  if (buffer_.IsNull()) return;
  // The mode may have changed under the box; put back only what still fits.
  const uint8_t* in = pc::Mem(buffer_);
  int width = x2_ - x1_ + 1;
  // The stride through the buffer stays the saved width, while cols is what fits now. Columns
  // 30..50 put back on a 40-column screen read 21 cells a row and write 11; an area wholly to the
  // right gives cols <= 0 and writes nothing.
  int cols = std::min(x2_, ScreenWidth()) - x1_ + 1;
  for (int row = y1_; row <= y2_; ++row, in += 2 * width) {
    if (row > ScreenHeight() || cols <= 0) continue;
    std::copy_n(in, 2 * cols, Cell(CellIndex(row, x1_)));
  }
}

void SavedArea::Release() {
  if (!buffer_.IsNull()) pc::FreeMem(buffer_, Bytes());
  // Clearing the pointer makes a second call, such as the destructor's, do nothing.
  buffer_ = {};
}

// --- the text window -------------------------------------------------------

void SetWindow(int x1, int y1, int x2, int y2) {
  x1 = std::clamp(x1, 1, ScreenWidth());
  y1 = std::clamp(y1, 1, ScreenHeight());
  // The lower bound is the x1 already clamped, so the bounds stay in order and a reversed window
  // shrinks to one column.
  x2 = std::clamp(x2, x1, ScreenWidth());
  y2 = std::clamp(y2, y1, ScreenHeight());
  gWindow = {x1, y1, x2, y2};
  gWindowSet = true;
  pc::SetTeletypeWindow(y1, y2);
}

void FullScreenWindow() {
  gWindowSet = false;
  pc::SetTeletypeWindow(1, ScreenHeight());
}

TextWindow CurrentWindow() {
  if (!gWindowSet) return {1, 1, ScreenWidth(), ScreenHeight()};
  // A window set on a taller screen stays inside the present one.
  TextWindow w = gWindow;
  // The far edges are cut first, then the near ones follow: columns 60..70 become 40..40 on a
  // 40-column screen. Only the copy changes, so the full window returns with a larger screen.
  w.x2 = std::min(w.x2, ScreenWidth());
  w.y2 = std::min(w.y2, ScreenHeight());
  w.x1 = std::min(w.x1, w.x2);
  w.y1 = std::min(w.y1, w.y2);
  return w;
}

void SetTextAttr(uint8_t attr) { gTextAttr = attr; }
uint8_t TextAttr() { return gTextAttr; }

void ClearWindow() {
  TextWindow w = CurrentWindow();
  // Filled row by row, since one long run would spill past the window's right edge.
  for (int row = w.y1; row <= w.y2; ++row) FillCells(row, w.x1, w.x2 - w.x1 + 1, ' ', gTextAttr);
  GotoRowCol(w.y1, w.x1);
}

// --- cursor and blink ------------------------------------------------------

namespace {
// clang-format off
// Scan lines of an 8-line character cell: start, end.
struct Lines { uint8_t start, end; };
constexpr Lines kUnderline = {6, 7};
constexpr Lines kHalf      = {4, 7};
constexpr Lines kBlock     = {0, 7};
constexpr Lines kHidden    = {0x20, 0};
// clang-format on
}  // namespace

void SetCursorShape(CursorShape shape) {
  Lines l = shape == CursorShape::Hidden  ? kHidden
            : shape == CursorShape::Half  ? kHalf
            : shape == CursorShape::Block ? kBlock
                                          : kUnderline;
  pc::SetCursorShape(l.start, l.end);
}

CursorShape GetCursorShape() {
  uint8_t start = 0, end = 0;
  pc::GetCursorShape(start, end);
  if (start & 0x20) return CursorShape::Hidden;
  if (start == 0) return CursorShape::Block;
  if (start <= end / 2 + 1 && start < kUnderline.start) return CursorShape::Half;
  return CursorShape::Underline;
}

void HideCursor() { SetCursorShape(CursorShape::Hidden); }
void NormalCursor() { SetCursorShape(CursorShape::Underline); }
void InsertCursor() { SetCursorShape(CursorShape::Underline); }
void OverwriteCursor() { SetCursorShape(CursorShape::Block); }

void GotoRowCol(int row, int col) {
  row = std::clamp(row, 1, ScreenHeight());
  col = std::clamp(col, 1, ScreenWidth());
  pc::SetCursorPos(row - 1, col - 1);
}

int CursorRow() {
  int r = 0, c = 0;
  pc::GetCursorPos(r, c);
  return r + 1;
}

int CursorCol() {
  int r = 0, c = 0;
  pc::GetCursorPos(r, c);
  return c + 1;
}

void SetBlink(bool on) { pc::SetBlink(on); }
bool BlinkOn() { return pc::BlinkEnabled(); }

bool SelectFont8x8(bool on) { return pc::SetFont8x8(on); }

}  // namespace kit
