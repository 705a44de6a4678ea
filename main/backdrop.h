// The picture behind the main screen while the drive is read: the
// background of pair 2 with its scattered dots, the logo and the product
// lines.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvn {

// The run-time's random generator: a number from 0 to range - 1 (0 for a
// range of 0). Nothing seeds it from the clock, so every start draws the
// same numbers.
uint32_t Random(uint32_t range);
// Back to the state the program starts with.
void ResetRandom();

constexpr int kLogoRows = 24;
constexpr int kLogoCols = 80;
constexpr int kProductLines = 5;
constexpr int kProductLineWidth = 39;

// The logo, one CP437 line of kLogoCols cells per row; blanks are left
// transparent when drawn.
std::string_view LogoLine(int row);   // row 0 .. kLogoRows - 1
std::string_view ProductLine(int k);  // k 0 .. kProductLines - 1

void DrawBackdrop();
// Puts the backdrop back in columns x1..x2, rows y1..y2 (inclusive), as the
// last DrawBackdrop drew it; rows 1, 2 and the last row are left alone.
void RestoreBackdrop(int x1, int y1, int x2, int y2);

}  // namespace kvn
