// Frames drawn straight into the screen cells: the line sets of CP437 and
// a framed box with an optional title on its top line.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// clang-format off
//                                      TL    TR    BL    BR    horiz vert
constexpr FrameChars kSingleFrame    = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDoubleFrame    = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
// Double horizontals with single verticals, and the other way round.
constexpr FrameChars kDoubleTopFrame = {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};
constexpr FrameChars kDoubleSideFrame = {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
// clang-format on

// Draws the frame of columns x1..x2, rows y1..y2 (1-based, inclusive) in
// `attr`; the inside is left alone. A title that is not empty is centred on
// the top line in `titleAttr` and cut to the space between the corners.
// Cells off the screen are skipped; a rectangle narrower or lower than two
// cells draws nothing.
void DrawFrame(int x1, int y1, int x2, int y2, const FrameChars& chars, uint8_t attr, std::string_view title = {},
               uint8_t titleAttr = 0);

}  // namespace kit
