/*
 * Rows and columns count from 1. The helpers drop a row off the screen, clip the columns to the
 * screen and hand the screen routines only runs of at least one cell.
 */
#include "kit/window_cells.h"

#include <algorithm>

#include "kit/screen.h"

namespace kit {

namespace {
bool RowOnScreen(int row) { return row >= 1 && row <= ScreenHeight(); }
}  // namespace

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (RowOnScreen(row) && col >= 1 && col <= ScreenWidth()) FillCells(row, col, 1, ch, attr);
}

void PutRun(int row, int x1, int x2, uint8_t ch, uint8_t attr) {
  if (!RowOnScreen(row)) return;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, ScreenWidth());
  if (x2 >= x1) FillCells(row, x1, x2 - x1 + 1, ch, attr);
}

void PutText(int row, int col, std::string_view text, uint8_t attr, int lastCol) {
  if (!RowOnScreen(row)) return;
  lastCol = std::min(lastCol, ScreenWidth());
  if (col < 1) {
    // Leaves before remove_prefix would be asked for more than the text holds. At col -3 four
    // characters are cut and the fifth lands in column 1.
    if (size_t(1 - col) >= text.size()) return;
    text.remove_prefix(size_t(1 - col));
    col = 1;
  }
  if (col > lastCol) return;
  size_t room = size_t(lastCol - col + 1);
  if (text.size() > room) text = text.substr(0, room);
  if (!text.empty()) WriteAt(text, row, col, attr);
}

void PutAttrs(int row, int x1, int x2, uint8_t attr) {
  if (!RowOnScreen(row)) return;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, ScreenWidth());
  if (x2 >= x1) FillAttrs(row, x1, x2 - x1 + 1, attr);
}

}  // namespace kit
