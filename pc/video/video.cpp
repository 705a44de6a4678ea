#include "pc/video/video.h"

#include <cstring>

#include "pc/internal/machine/active_console.h"
#include "pc/internal/machine/clock_internal.h"
#include "pc/internal/video/screen_state.h"
#include "pc/machine/clock.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

constexpr int kCols = 80;
constexpr int kMaxRows = 50;
// Character 20h in the low byte, attribute 07h in the high byte, the order in which a cell lies in
// memory.
constexpr uint16_t kBlankCell = 0x0720;
constexpr uint64_t kFlushIntervalMs = 50;

// clang-format off
// The video fields of the BIOS data area at 0040h.
constexpr uint16_t kBdaMode       = 0x49;   // byte
constexpr uint16_t kBdaColumns    = 0x4A;   // word
constexpr uint16_t kBdaPageSize   = 0x4C;   // word
constexpr uint16_t kBdaCursorPos  = 0x50;   // column byte, row byte (page 0)
constexpr uint16_t kBdaCursorType = 0x60;   // end line byte, start line byte
constexpr uint16_t kBdaPage       = 0x62;   // byte
constexpr uint16_t kBdaCrtcPort   = 0x63;   // word
constexpr uint16_t kBdaModeSelect = 0x65;   // byte, bit 5 blink
constexpr uint16_t kBdaRows       = 0x84;   // byte, rows - 1
constexpr uint16_t kBdaCharHeight = 0x85;   // word
// clang-format on

struct Video {
  bool booted = false;
  DisplayClass display = DisplayClass::Vga;
  uint8_t mode = 3;
  int rows = 25;
  bool font8x8 = false;
  bool blink = true;
  int cursorRow = 0, cursorCol = 0;
  uint8_t cursorStart = 6, cursorEnd = 7;
  int ttyTop = 1, ttyBottom = 25;  // 1-based, inclusive
  bool inUse = false;
  bool full = true;  // the next flush repaints everything
  uint64_t lastFlushMs = 0;
  int border = -1;  // -1: the terminal's own colour
  std::string hostLine;
};

Video video;
// Outside the state a boot starts anew: the console compares the count
// across boots, and the mouse driver names its pointer once.
unsigned clears = 0;
internal::PointerSource pointerSource = nullptr;

uint8_t* Cells() { return Mem(FarPtr{VideoSegment(), 0}); }

// Does no range check, so callers keep row and column on the screen. Row 2, column 3 is byte (2 *
// 80 + 3) * 2 = 326.
void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  uint8_t* cell = Cells() + (row * kCols + col) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void FillCells(int fromRow, int toRow, uint16_t cell) {
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = 0; c < kCols; ++c) PutCell(r, c, uint8_t(cell), uint8_t(cell >> 8));
}

// Compares attributes as well as characters over all 50 rows, so a program that only recolours a
// cell is noticed, but one that writes the same blank is not.
bool CellsBlankAsAtBoot() {
  const uint8_t* cells = Cells();
  for (int i = 0; i < kCols * kMaxRows; ++i)
    if (cells[i * 2] != uint8_t(kBlankCell) || cells[i * 2 + 1] != uint8_t(kBlankCell >> 8)) return false;
  return true;
}

// The 8x8 font overrides the display class, so it is tested first.
uint8_t CharHeight() {
  if (video.font8x8) return 8;
  if (video.display == DisplayClass::Mono || video.display == DisplayClass::Ega) return 14;
  if (video.display == DisplayClass::Cga) return 8;
  return 16;
}

void StoreBiosFields() {
  if (!video.booted) return;
  PokeB(0x40, kBdaMode, video.mode);
  PokeW(0x40, kBdaColumns, kCols);
  PokeW(0x40, kBdaPageSize, uint16_t(video.rows == 25 ? 4096 : 8192));
  PokeB(0x40, kBdaCursorPos, uint8_t(video.cursorCol));
  PokeB(0x40, kBdaCursorPos + 1, uint8_t(video.cursorRow));
  PokeB(0x40, kBdaCursorType, video.cursorEnd);
  PokeB(0x40, kBdaCursorType + 1, video.cursorStart);
  PokeB(0x40, kBdaPage, 0);
  PokeW(0x40, kBdaCrtcPort, video.mode == 7 ? 0x3B4 : 0x3D4);
  PokeB(0x40, kBdaModeSelect, uint8_t(0x09 | (video.blink ? 0x20 : 0)));  // text, 80 columns, video on
  PokeB(0x40, kBdaRows, uint8_t(video.rows - 1));
  PokeW(0x40, kBdaCharHeight, CharHeight());
}

void DefaultCursor() {
  // The BIOS's underline for the mode: two scan lines at the bottom of the cell.
  if (video.mode == 7) {
    video.cursorStart = 0x0B;
    video.cursorEnd = 0x0C;
  } else {
    video.cursorStart = 0x06;
    video.cursorEnd = 0x07;
  }
}

// Only the first call has an effect, so the console enters its screen once and the first frame is
// a full one.
void EnterUse() {
  if (video.inUse) return;
  video.inUse = true;
  video.full = true;
  if (Console* console = internal::ActiveConsole()) console->EnterScreen();
}

void ScrollUp(int top, int bottom, uint8_t fillAttr) {
  uint8_t* cells = Cells();
  // Source and destination overlap, hence memmove. With top 4 and bottom 9, five rows (800 bytes)
  // move up; with top equal to bottom nothing moves and the row is just blanked.
  std::memmove(cells + top * kCols * 2, cells + (top + 1) * kCols * 2, size_t((bottom - top) * kCols * 2));
  FillCells(bottom, bottom, uint16_t(fillAttr << 8 | 0x20));
}

}  // namespace

namespace internal {

void InitVideo(DisplayClass display) {
  video = Video{};
  video.display = display;
  video.booted = true;
  video.mode = display == DisplayClass::Mono ? 7 : 3;
  // Reads video.mode, so the mode must be set before this.
  DefaultCursor();
  // Both segments start blank so that a mode change never shows old bytes.
  for (uint16_t seg : {uint16_t(0xB000), uint16_t(0xB800)}) {
    uint8_t* cells = Mem(FarPtr{seg, 0});
    for (int i = 0; i < kCols * kMaxRows; ++i) {
      cells[i * 2] = uint8_t(kBlankCell);
      cells[i * 2 + 1] = uint8_t(kBlankCell >> 8);
    }
  }
  StoreBiosFields();
}

void ShutdownVideo() { video.booted = false; }

// Asking can change the answer: a changed cell found here puts the screen in use. Memory is
// scanned only until that has happened.
bool ScreenInUse() {
  if (!video.inUse && video.booted && !CellsBlankAsAtBoot()) EnterUse();
  return video.inUse;
}

// Looks at the visible rows only and ignores attributes; a zero byte counts as a space.
bool ScreenBlank() {
  const uint8_t* cells = Cells();
  for (int i = 0; i < kCols * video.rows; ++i)
    if (cells[i * 2] != 0x00 && cells[i * 2] != 0x20) return false;
  return true;
}

unsigned ScreenClears() { return clears; }

void SetPointerSource(PointerSource pointer) { pointerSource = pointer; }

}  // namespace internal

DisplayClass Display() { return video.display; }

bool IsColorDisplay() { return video.display != DisplayClass::Mono && video.mode != 2 && video.mode != 7; }

uint8_t VideoMode() { return video.mode; }

void SetVideoMode(uint8_t mode) {
  // A mono adapter knows only mode 7, a colour one only 2 and 3 here; the
  // BIOS leaves the mode alone when asked for one the adapter lacks.
  bool mono = video.display == DisplayClass::Mono;
  if (mono ? mode != 7 : (mode != 2 && mode != 3)) {
    if (!mono || mode == 7) return;
    mode = 7;
  }
  video.mode = mode;
  video.rows = 25;
  video.font8x8 = false;
  video.blink = true;  // the mode set reprograms the attribute controller
  video.cursorRow = video.cursorCol = 0;
  video.ttyTop = 1;
  video.ttyBottom = video.rows;
  DefaultCursor();
  FillCells(0, kMaxRows - 1, kBlankCell);
  StoreBiosFields();
  EnterUse();
  video.full = true;
  ++clears;
}

int ScreenRows() { return video.rows; }
int ScreenCols() { return kCols; }

bool SetFont8x8(bool on) {
  int rows = 25;
  if (on && (video.display == DisplayClass::Ega || video.display == DisplayClass::Vga)) {
    int wanted = video.display == DisplayClass::Ega ? 43 : 50;
    Console* console = internal::ActiveConsole();
    // There is no step down: VGA on a 49-row terminal stays at 25 rows rather than taking 43.
    // Without a console it is 25 too.
    if (console && console->Rows() >= wanted) rows = wanted;
  }
  if (rows != video.rows) {
    // Rows about to become visible may hold old bytes, so they are blanked first.
    if (rows > video.rows) FillCells(video.rows, rows - 1, kBlankCell);
    video.rows = rows;
    video.full = true;
  }
  video.font8x8 = rows > 25;
  video.ttyTop = 1;
  video.ttyBottom = rows;
  if (video.cursorRow >= rows) video.cursorRow = rows - 1;
  StoreBiosFields();
  EnterUse();
  return rows > 25;
}

void SetBlink(bool blink) {
  video.blink = blink;
  StoreBiosFields();
}

bool BlinkEnabled() { return video.blink; }

void SetCursorPos(int row, int col) {
  // The BIOS stores whatever it is given; a cursor off the screen is not shown.
  video.cursorRow = row < 0 ? 0 : row > 255 ? 255 : row;
  video.cursorCol = col < 0 ? 0 : col > 255 ? 255 : col;
  StoreBiosFields();
}

void GetCursorPos(int& row, int& col) {
  row = video.cursorRow;
  col = video.cursorCol;
}

void SetCursorShape(uint8_t start, uint8_t end) {
  video.cursorStart = start;
  video.cursorEnd = end;
  StoreBiosFields();
}

void GetCursorShape(uint8_t& start, uint8_t& end) {
  start = video.cursorStart;
  end = video.cursorEnd;
}

uint16_t VideoSegment() { return video.mode == 7 ? 0xB000 : 0xB800; }

uint8_t* ScreenCells() { return Cells(); }

void Teletype(uint8_t ch, uint8_t attr) {
  if (!video.booted) return;
  EnterUse();
  int top = video.ttyTop - 1, bottom = video.ttyBottom - 1;
  int& row = video.cursorRow;
  int& col = video.cursorCol;
  if (row >= video.rows) row = video.rows - 1;
  if (col >= kCols) col = kCols - 1;
  // The BIOS fills a line scrolled in with the attribute under the cursor.
  auto newLine = [&] {
    // The analyzer loses the reference `row` captured by the lambda and
    // takes it for an undefined pointer; it is video.cursorRow.
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    if (row == bottom) ScrollUp(top, bottom, Cells()[(row * kCols + col) * 2 + 1]);
    else if (row < video.rows - 1) ++row;
  };
  switch (ch) {
    case 0x07: Bell(); break;
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0A: newLine(); break;
    case 0x0D: col = 0; break;
    default:
      // In text modes the character keeps the cell's attribute; `attr` is
      // the colour of graphics modes, which this PC does not have.
      Cells()[(row * kCols + col) * 2] = ch;
      if (++col == kCols) {
        col = 0;
        newLine();
      }
      break;
  }
  (void)attr;
  StoreBiosFields();
}

// Clamps to the screen, so (0, 99) gives 1 to 25; a reversed range such as (20, 10) gives the
// whole screen. The cursor is not moved.
void SetTeletypeWindow(int top, int bottom) {
  if (top < 1) top = 1;
  if (bottom > video.rows) bottom = video.rows;
  if (top > bottom) {
    top = 1;
    bottom = video.rows;
  }
  video.ttyTop = top;
  video.ttyBottom = bottom;
}

void Bell() {
  if (Console* console = internal::ActiveConsole()) console->Bell();
}

void FlushScreen() {
  Console* console = internal::ActiveConsole();
  if (!console || !video.booted) return;
  video.lastFlushMs = NowMs();
  if (!internal::ScreenInUse()) return;
  ScreenFrame frame;
  frame.cells = Cells();
  frame.rows = video.rows;
  frame.cols = kCols;
  frame.blink = video.blink;
  frame.mono = video.display == DisplayClass::Mono;
  frame.cursorVisible = !(video.cursorStart & 0x20) && video.cursorStart <= video.cursorEnd;
  frame.cursorBlock = (video.cursorEnd & 0x1F) - (video.cursorStart & 0x1F) >= 3;
  frame.cursorRow = video.cursorRow;
  frame.cursorCol = video.cursorCol;
  int row, col;
  uint16_t screenMask, cursorMask;
  if (pointerSource && pointerSource(row, col, screenMask, cursorMask) && row < video.rows && col < kCols) {
    const uint8_t* cell = Cells() + (row * kCols + col) * 2;
    frame.pointerShown = true;
    frame.pointerRow = row;
    frame.pointerCol = col;
    frame.pointerCell = uint16_t(((cell[0] | cell[1] << 8) & screenMask) ^ cursorMask);
  }
  frame.border = video.border;
  frame.hostLine = video.hostLine;
  console->Show(frame, video.full);
  video.full = false;
}

void Delay(unsigned ms) {
  FlushScreen();
  internal::Sleep(ms);
}

void FlushIfDue() {
  if (NowMs() - video.lastFlushMs >= kFlushIntervalMs) FlushScreen();
}

void InvalidateScreen() { video.full = true; }

void SetBorderColor(int color) { video.border = color < 0 ? -1 : color & 15; }
int BorderColor() { return video.border; }

void SetHostLine(std::string_view text) {
  if (text != video.hostLine) video.hostLine = std::string(text);
}
const std::string& HostLine() { return video.hostLine; }

}  // namespace pc
