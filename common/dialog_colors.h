// The colour set the shared dialogs draw with: the file manager hands over
// the one in its configuration block, the installer keeps the shipped set.
#pragma once

#include "kit/colors.h"

namespace common {

// Null gives the shipped set back. The set must outlive its use.
void SetDialogColors(const kit::ColorSet* colors);
const kit::ColorSet& DialogColors();

}  // namespace common
