// Which pair of a colour set each part of a window, list or editor is drawn
// in. A program hands the pack its 31 pairs in this order.
#pragma once

#include <cstdint>

#include "kit/colors.h"

namespace kit::role {

// clang-format off
// Pair  Role                    Drawn there
constexpr uint8_t kText        = 0;   // the inside of a window, plain list items
constexpr uint8_t kControl     = 1;   // control characters shown in editors
constexpr uint8_t kFrame       = 2;   // the frame of the active window
constexpr uint8_t kHeader      = 3;   // headers on the frame
constexpr uint8_t kShadow      = 4;   // the shadow cells right of and below a window
constexpr uint8_t kHighlight   = 5;   // highlighted text in help pages
constexpr uint8_t kPrompt      = 6;   // prompts of entry fields
constexpr uint8_t kSelPrompt   = 7;
constexpr uint8_t kProPrompt   = 8;
constexpr uint8_t kField       = 9;   // entry fields
constexpr uint8_t kSelField    = 10;
constexpr uint8_t kProField    = 11;
constexpr uint8_t kScrollBar   = 12;  // the track and arrows of a scroll bar
constexpr uint8_t kSlider      = 13;  // the slider on it
constexpr uint8_t kHotSpot     = 14;  // clickable items on frames
constexpr uint8_t kBlock       = 15;  // a marked block in the editor
constexpr uint8_t kMarked      = 16;  // a marked item of a pick list
constexpr uint8_t kDelim       = 17;
constexpr uint8_t kSelDelim    = 18;
constexpr uint8_t kProDelim    = 19;
constexpr uint8_t kSelItem     = 20;  // the item under the bar
constexpr uint8_t kProItem     = 21;  // an item that cannot be chosen
constexpr uint8_t kHighItem    = 22;  // an item whose flag asks for the highlight
constexpr uint8_t kAltItem     = 23;  // an item whose flag asks for the other colour
constexpr uint8_t kAltSelItem  = 24;  // such an item under the bar
constexpr uint8_t kHelpA       = 25;
constexpr uint8_t kHelpB       = 26;
constexpr uint8_t kHelpC       = 27;
constexpr uint8_t kXref        = 28;
constexpr uint8_t kSelXref     = 29;
constexpr uint8_t kMouse       = 30;  // the mouse pointer
// clang-format on

static_assert(kMouse + 1 == kColorPairs);

}  // namespace kit::role

namespace kit {

// The attribute of a role for the present screen (colour or monochrome byte).
inline uint8_t RoleAttr(const ColorSet& colors, uint8_t which) {
  return ColorMono(colors[which < kColorPairs ? which : 0]);
}

}  // namespace kit
