// Colour pairs and the colour set every window, list, menu and prompt is
// drawn with. A pair holds the attribute for a colour screen and the one for
// a monochrome screen; the set is the 31 pairs a program hands to the pack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kit {

#pragma pack(push, 1)
struct ColorPair {
  uint8_t color = 0x07;
  uint8_t mono = 0x07;
};
#pragma pack(pop)
static_assert(sizeof(ColorPair) == 2);
static_assert(offsetof(ColorPair, mono) == 1);

constexpr size_t kColorPairs = 31;
using ColorSet = std::array<ColorPair, kColorPairs>;
static_assert(sizeof(ColorSet) == 62);

// The pairs as both programs ship them.
extern const ColorSet kShippedColors;

// The colours of the pack's two full-screen components, the file browser
// and the text editor: one set, so that a file looks the same in both.
struct PageColors {
  uint8_t text = 0x1E;
  uint8_t status = 0x70;   // row 1: the file and where in it
  uint8_t prompt = 0x30;   // the bottom row: the keys, and the questions
  uint8_t message = 0x4E;  // the bottom row: "not found" and the like
  uint8_t found = 0x4F;    // the browser: the text a search found
  uint8_t block = 0x71;    // the editor: the marked block
};

// The colour byte on a colour screen, the mono byte otherwise.
uint8_t ColorMono(uint8_t color, uint8_t mono);
uint8_t ColorMono(ColorPair pair);

}  // namespace kit
