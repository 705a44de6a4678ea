/*
 * Draws a box outline and then its title by filling screen cells in runs or singly. The two
 * helpers clip columns to the screen width and pass rows on to FillCells as they are. The title
 * goes last because it overwrites part of the top line.
 */
#include "kit/frame.h"

#include <algorithm>
#include <string>

#include "kit/screen.h"

namespace kit {

namespace {
void Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (col >= 1 && col <= ScreenWidth()) FillCells(row, col, 1, ch, attr);
}

// A run along a row, clipped at both ends of the row (never running on).
void RowRun(int row, int x1, int x2, uint8_t ch, uint8_t attr) {
  // Clipping comes before the count is taken: columns -2..5 become 1..5, five cells. A run wholly
  // off the row ends with x2 below x1.
  x1 = std::max(x1, 1);
  x2 = std::min(x2, ScreenWidth());
  if (x2 >= x1) FillCells(row, x1, x2 - x1 + 1, ch, attr);
}
}  // namespace

void DrawFrame(int x1, int y1, int x2, int y2, const FrameChars& f, uint8_t attr, std::string_view title,
               uint8_t titleAttr) {
  if (x2 <= x1 || y2 <= y1) return;
  RowRun(y1, x1 + 1, x2 - 1, f.horizontal, attr);
  RowRun(y2, x1 + 1, x2 - 1, f.horizontal, attr);
  for (int row = y1 + 1; row < y2; ++row) {
    Put(row, x1, f.vertical, attr);
    Put(row, x2, f.vertical, attr);
  }
  Put(y1, x1, f.topLeft, attr);
  Put(y1, x2, f.topRight, attr);
  Put(y2, x1, f.bottomLeft, attr);
  Put(y2, x2, f.bottomRight, attr);
  int room = x2 - x1 - 1;
  if (title.empty() || room <= 0) return;
  std::string_view shown = title.substr(0, std::min<size_t>(title.size(), size_t(room)));
  // An odd spare cell falls on the right: with x1 = 1 and x2 = 10, room is 8, so a title of 3
  // starts at column 4, leaving two line cells before it and three after.
  int col = x1 + 1 + (room - int(shown.size())) / 2;
  for (size_t i = 0; i < shown.size(); ++i) Put(y1, col + int(i), uint8_t(shown[i]), titleAttr);
}

}  // namespace kit
