// Draws KVN.ICO, the program's icon for Windows: one 32x32 image in 16
// colours (4 bits a pixel, the standard VGA palette), a window with a
// title bar, the directory tree on the left and a file list on the right.
//
//   make_icon OUTPUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

// The 16 colours of the text screen.
constexpr uint8_t kPalette[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                     {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                     {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                     {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

enum : uint8_t { kBlack = 0, kBlue = 1, kCyan = 3, kGrey = 7, kDarkGrey = 8, kYellow = 14, kWhite = 15 };

struct Image {
  uint8_t pixel[kSize][kSize] = {};  // [y][x], y = 0 at the top
  bool opaque[kSize][kSize] = {};
  void Fill(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        pixel[y][x] = colour;
        opaque[y][x] = true;
      }
  }
};

void Put16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xFFFF));
  Put16(out, uint16_t(v >> 16));
}

Image Draw() {
  Image im;
  // The window: a black outline, a blue title bar, a blue inside.
  im.Fill(1, 2, 30, 29, kBlack);
  im.Fill(2, 3, 29, 6, kBlue);
  im.Fill(3, 4, 4, 5, kWhite);  // the close item of the frame
  im.Fill(2, 7, 29, 28, kBlue);
  // The tree pane, cyan, with its branch lines.
  im.Fill(3, 8, 13, 27, kCyan);
  im.Fill(5, 10, 5, 24, kBlack);
  for (int y : {12, 16, 20, 24}) {
    im.Fill(5, y, 8, y, kBlack);
    im.Fill(9, y - 1, 11, y + 1, kYellow);  // a folder
  }
  // The file pane, grey, with lines of names and the bar.
  im.Fill(15, 8, 28, 27, kGrey);
  for (int y = 10; y <= 25; y += 3) im.Fill(17, y, y % 2 ? 24 : 26, y, kDarkGrey);
  im.Fill(15, 15, 28, 17, kWhite);
  im.Fill(17, 16, 25, 16, kBlue);
  return im;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT\n");
    return 2;
  }
  const Image im = Draw();
  constexpr uint32_t kRowBytes = kSize / 2;  // 4 bits a pixel
  constexpr uint32_t kMaskRowBytes = 4;      // 1 bit a pixel, rows of 32 bits
  constexpr uint32_t kImageBytes = 40 + 16 * 4 + kRowBytes * kSize + kMaskRowBytes * kSize;
  std::string out;
  // The file header and the one directory entry.
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  out += char(kSize);
  out += char(kSize);
  out += char(16);  // colours
  out += char(0);
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits a pixel
  Put32(out, kImageBytes);
  Put32(out, 6 + 16);
  // The bitmap header: twice the height, for the image and its mask.
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, kSize * 2);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);  // not compressed
  Put32(out, kRowBytes * kSize + kMaskRowBytes * kSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, 0);
  for (const auto& c : kPalette) {
    out += char(c[2]);
    out += char(c[1]);
    out += char(c[0]);
    out += char(0);
  }
  // The image, bottom row first, two pixels a byte (the left one high).
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; x += 2) out += char(im.pixel[y][x] << 4 | im.pixel[y][x + 1]);
  // The mask: a set bit is transparent.
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; x += 8) {
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b)
        if (!im.opaque[y][x + b]) bits |= uint8_t(0x80 >> b);
      out += char(bits);
    }
  if (out.size() != 6 + 16 + kImageBytes) return 1;
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file.good() ? 0 : 1;
}
