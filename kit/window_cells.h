// Cell writes for windows and lists that never leave a row or the screen:
// what does not fit is cut, not run on into the next row.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

void PutCell(int row, int col, uint8_t ch, uint8_t attr);
// Columns x1..x2 of `row`, clipped to the screen.
void PutRun(int row, int x1, int x2, uint8_t ch, uint8_t attr);
// `text` from `col`, cut after column `lastCol` and at the screen's edge.
void PutText(int row, int col, std::string_view text, uint8_t attr, int lastCol);
// Sets the attributes of columns x1..x2 of `row`, keeping the characters.
void PutAttrs(int row, int x1, int x2, uint8_t attr);

}  // namespace kit
