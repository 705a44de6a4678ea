#include "main/backdrop.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/video/video.h"
#include "settings/config_block.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

// Repeated here because the drawing code keeps its own copies in an unnamed namespace.
constexpr uint8_t kBigDot = 0xF9, kSmallDot = 0xFA;

// Config() is shared between tests, so the old value goes back when the guard leaves scope.
struct TallScreenSetting {
  explicit TallScreenSetting(uint8_t value) : saved_(Config().TallScreen) { Config().TallScreen = value; }
  ~TallScreenSetting() { Config().TallScreen = saved_; }
  uint8_t saved_;
};

// Attributes are joined in as well, so two screens with equal text but different colours compare
// unequal.
std::string Cells(const testkit::TestPc& pc, int rows) {
  std::string all;
  for (int r = 1; r <= rows; ++r) {
    all += pc.RowBytes(r);
    all += pc.Attrs(r, 1, 80);
  }
  return all;
}

bool IsBackground(uint8_t ch) { return ch == ' ' || ch == kBigDot || ch == kSmallDot; }

TEST(Backdrop, IsTheSamePictureAtEveryStart) {
  std::string first, second;
  {
    testkit::TestPc pc({.display = "vga", .terminalRows = 25});
    ResetRandom();
    DrawBackdrop();
    first = Cells(pc, 25);
  }
  {
    testkit::TestPc pc({.display = "vga", .terminalRows = 25});
    // Without this second reset the generator would carry on from the first draw and scatter the
    // dots elsewhere.
    ResetRandom();
    DrawBackdrop();
    second = Cells(pc, 25);
  }
  EXPECT_EQ(first, second);
}

// 25 rows, colour: pair 2 (1E) everywhere, the logo from row 1, the product
// lines in F0 on rows 20 to 24 from column 41.
TEST(Backdrop, ScreenRowByRowWithAttributes) {
  TallScreenSetting normal(0);
  testkit::TestPc pc({.display = "vga", .terminalRows = 25});
  ResetRandom();
  DrawBackdrop();
  int dots = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
      bool product = row >= 20 && row <= 24 && col >= 41 && col <= 79;
      uint8_t ch = pc.Char(row, col);
      if (product) {
        EXPECT_EQ(pc.Attr(row, col), 0xF0);
        EXPECT_EQ(ch, uint8_t(ProductLine(row - 20)[size_t(col - 41)]));
        continue;
      }
      EXPECT_EQ(pc.Attr(row, col), 0x1E);
      uint8_t logo = row <= kLogoRows ? uint8_t(LogoLine(row - 1)[size_t(col - 1)]) : ' ';
      if (logo != ' ') EXPECT_EQ(ch, logo);
      else EXPECT_TRUE(IsBackground(ch)) << int(ch);
      dots += ch == kBigDot || ch == kSmallDot;
    }
  }
  // 60 dots are drawn; the logo and the product lines may cover some.
  EXPECT_GT(dots, 20);
  EXPECT_LE(dots, 60);
  EXPECT_NE(pc.Text(20, 41, 39).find("Kestravolin"), std::string::npos);
}

// A CGA cannot show 43 rows, so TallScreen only moves the logo down to row
// 11 and cuts it at the last row.
TEST(Backdrop, TallScreenOnCgaDrawsTheLogoFromRowElevenDownToRow25) {
  TallScreenSetting tall(1);
  testkit::TestPc pc({.display = "cga", .terminalRows = 50});
  ResetRandom();
  DrawBackdrop();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 40; ++col) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
      uint8_t logo = row >= 11 ? uint8_t(LogoLine(row - 11)[size_t(col - 1)]) : ' ';
      uint8_t ch = pc.Char(row, col);
      if (logo != ' ') EXPECT_EQ(ch, logo);
      else EXPECT_TRUE(IsBackground(ch)) << int(ch);
    }
  }
}

// The fill takes the pair by display, the dots the colour byte always.
TEST(Backdrop, MonochromeFillUsesTheMonoByteAndDotsTheColourByte) {
  testkit::TestPc pc({.display = "mono", .terminalRows = 25});
  ResetRandom();
  DrawBackdrop();
  const kit::ColorPair pair = Config().Colors[kBackdropPair];
  // Ends above the product lines, whose attribute is fixed at F0 whatever the display.
  for (int row = 1; row <= 19; ++row)
    for (int col = 1; col <= 80; ++col) {
      uint8_t ch = pc.Char(row, col);
      uint8_t want = (ch == kBigDot || ch == kSmallDot) ? pair.color : pair.mono;
      EXPECT_EQ(pc.Attr(row, col), want) << "row " << row << " column " << col;
    }
}

// A terminal larger than the screen shows the backdrop's colour around it.
TEST(Backdrop, GivesTheBorderTheBackgroundOfItsPair) {
  testkit::TestPc pc({.display = "vga", .terminalRows = 25});
  DrawBackdrop();
  EXPECT_EQ(pc::BorderColor(), Config().Colors[kBackdropPair].color >> 4);
}

TEST(Backdrop, LogoAndProductLinesHaveTheirSizes) {
  for (int r = 0; r < kLogoRows; ++r) EXPECT_EQ(LogoLine(r).size(), size_t(kLogoCols)) << r;
  for (int k = 0; k < kProductLines; ++k) EXPECT_EQ(ProductLine(k).size(), size_t(kProductLineWidth)) << k;
  // Both ends of the range: one past the last row, and a negative index.
  EXPECT_TRUE(LogoLine(kLogoRows).empty());
  EXPECT_TRUE(ProductLine(-1).empty());
}

}  // namespace
}  // namespace kvn
