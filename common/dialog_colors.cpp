/*
 * Stores a pointer, not a copy, so changes to the caller's set show at once.
 */
#include "common/dialog_colors.h"

namespace common {

namespace {
const kit::ColorSet* gColors = nullptr;
}

void SetDialogColors(const kit::ColorSet* colors) { gColors = colors; }

const kit::ColorSet& DialogColors() { return gColors ? *gColors : kit::kShippedColors; }

}  // namespace common
