#include "main/backdrop.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/version.h"
#include "kit/screen.h"
#include "pc/video/video.h"
#include "settings/config_block.h"

namespace kvn {

namespace {

uint32_t gRandSeed = 0;

// The cells the last DrawBackdrop left (character | attribute << 8), row by
// row: the dots are random, so what lies beneath a pane is kept rather than
// drawn again.
struct Drawn {
  int width = 0, height = 0;
  std::vector<uint16_t> cells;
};
Drawn gDrawn;

constexpr uint8_t kBigDot = 0xF9;    // ∙
constexpr uint8_t kSmallDot = 0xFA;  // ·
constexpr int kDotPairs = 30;
constexpr uint8_t kProductAttr = 0xF0;

// The three letters of the logo, 5 x 7 pixels each.
// clang-format off
constexpr const char* kGlyphs[3][7] = {
  {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},   // K
  {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."},   // V
  {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},   // N
};
// clang-format on
constexpr int kPixelCols = 3, kPixelRows = 2;
constexpr int kGlyphCols = 5 * kPixelCols;  // 15
constexpr int kGlyphGap = 6;
constexpr int kGlyphsLeft = 1 + (kLogoCols - (3 * kGlyphCols + 2 * kGlyphGap)) / 2;
constexpr int kGlyphsTop = 3;  // 0-based logo row of the first pixel row

constexpr const char* kWordmark = "K  E  S  T  R  A  V  O  L  I  N";
constexpr int kWordmarkRow = kGlyphsTop + 7 * kPixelRows + 1;  // clear of the product lines

// The product line names the version, padded to the others' width.
consteval std::array<char, kProductLineWidth> ProductLine() {
  constexpr std::string_view text = " Kestravolin V" KVN_DOS_VERSION;
  static_assert(text.size() <= kProductLineWidth);
  std::array<char, kProductLineWidth> line{};
  line.fill(' ');
  for (size_t i = 0; i < text.size(); ++i) line[i] = text[i];
  return line;
}
constexpr std::array<char, kProductLineWidth> kProductLine = ProductLine();

// clang-format off
constexpr std::array<std::string_view, kProductLines> kProduct = {
  std::string_view(kProductLine.data(), kProductLine.size()),
  " The two-pane file manager for DOS     ",
  " Kestravolin Software Works            ",
  " Written by the Kestravolin team       ",
  " 14 Harbour Lane, Port Avel            ",
};
// clang-format on
static_assert(kProduct[0].size() == kProductLineWidth && kProduct[1].size() == kProductLineWidth &&
              kProduct[2].size() == kProductLineWidth && kProduct[3].size() == kProductLineWidth &&
              kProduct[4].size() == kProductLineWidth);

bool Pixel(int glyph, int row, int col) {
  return row >= 0 && row < 7 && col >= 0 && col < 5 && kGlyphs[glyph][row][col] == '#';
}

// Each pixel is a solid block; a light shade one cell right and one row
// below gives the letters their depth.
std::array<std::string, kLogoRows> BuildLogo() {
  std::array<std::string, kLogoRows> lines;
  for (std::string& line : lines) line.assign(kLogoCols, ' ');
  for (int g = 0; g < 3; ++g) {
    int left = kGlyphsLeft - 1 + g * (kGlyphCols + kGlyphGap);
    for (int r = 0; r < kLogoRows; ++r) {
      int py = (r - kGlyphsTop) / kPixelRows;
      if (r < kGlyphsTop) continue;
      for (int c = 0; c < kGlyphCols + 1; ++c) {
        int px = c / kPixelCols;
        char& cell = lines[size_t(r)][size_t(left + c)];
        if (c < kGlyphCols && Pixel(g, py, px)) {
          cell = char(0xDB);  // █
          continue;
        }
        int sy = (r - 1 - kGlyphsTop) / kPixelRows, sx = (c - 1) / kPixelCols;
        if (r - 1 >= kGlyphsTop && c >= 1 && Pixel(g, sy, sx)) cell = char(0xB0);  // ░
      }
    }
  }
  // A rule above the letters and the name spelt out below them.
  for (int c = kGlyphsLeft - 3; c < kLogoCols - kGlyphsLeft + 3; ++c) lines[1][size_t(c)] = char(0xDC);
  std::string_view word = kWordmark;
  size_t at = (kLogoCols - word.size()) / 2;
  lines[size_t(kWordmarkRow)].replace(at, word.size(), word);
  return lines;
}

const std::array<std::string, kLogoRows>& Logo() {
  static const std::array<std::string, kLogoRows> logo = BuildLogo();
  return logo;
}

}  // namespace

uint32_t Random(uint32_t range) {
  gRandSeed = gRandSeed * 1664525u + 1013904223u;
  return uint32_t((uint64_t(gRandSeed) * range) >> 32);
}

void ResetRandom() { gRandSeed = 0; }

std::string_view LogoLine(int row) {
  if (row < 0 || row >= kLogoRows) return {};
  return Logo()[size_t(row)];
}

std::string_view ProductLine(int k) {
  if (k < 0 || k >= kProductLines) return {};
  return kProduct[size_t(k)];
}

void DrawBackdrop() {
  const int width = kit::ScreenWidth(), height = kit::ScreenHeight();
  const uint8_t back = PairAttr(kBackdropPair);
  kit::FillCells(1, 1, width * height, ' ', back);
  // A terminal larger than the screen shows the backdrop's colour around it.
  pc::SetBorderColor(back >> 4);

  const uint8_t dotAttr = PairColorByte(kBackdropPair);
  for (int i = 0; i < kDotPairs; ++i) {
    for (uint8_t dot : {kBigDot, kSmallDot}) {
      int row = int(Random(uint32_t(height))) + 1;
      int col = int(Random(uint32_t(width))) + 1;
      kit::FillCells(row, col, 1, dot, dotAttr);
    }
  }

  // The logo's blanks let the dots show through.
  const int top = Config().TallScreen != 0 ? 11 : 1;
  for (int r = 0; r < kLogoRows; ++r) {
    int row = top + r;
    if (row > height) break;
    std::string_view line = LogoLine(r);
    for (int c = 0; c < kLogoCols && c < width; ++c)
      if (line[size_t(c)] != ' ') kit::FillCells(row, c + 1, 1, uint8_t(line[size_t(c)]), back);
  }

  for (int k = 0; k < kProductLines; ++k) kit::WriteAt(ProductLine(k), height - kProductLines + k, 41, kProductAttr);

  gDrawn.width = width;
  gDrawn.height = height;
  gDrawn.cells.resize(size_t(width) * size_t(height));
  for (int row = 1; row <= height; ++row)
    for (int col = 1; col <= width; ++col)
      gDrawn.cells[size_t(row - 1) * size_t(width) + size_t(col - 1)] =
          uint16_t(kit::CharAt(row, col) | kit::AttrAt(row, col) << 8);
}

void RestoreBackdrop(int x1, int y1, int x2, int y2) {
  const int width = kit::ScreenWidth(), height = kit::ScreenHeight();
  // The info panel's rows are not the backdrop's to give back.
  y1 = std::max(y1, 3);
  y2 = std::min(y2, height - 1);
  x1 = std::max(x1, 1);
  x2 = std::min(x2, width);
  const bool kept = gDrawn.width == width && gDrawn.height == height;
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2; ++col) {
      if (!kept) {
        // Another text mode since: the background without its dots.
        kit::FillCells(row, col, 1, ' ', PairAttr(kBackdropPair));
        continue;
      }
      uint16_t cell = gDrawn.cells[size_t(row - 1) * size_t(width) + size_t(col - 1)];
      kit::FillCells(row, col, 1, uint8_t(cell), uint8_t(cell >> 8));
    }
  }
}

}  // namespace kvn
