// The built-in editor on the file under the bar (F2 and E while no editor
// program is set up).
#pragma once

#include <string_view>

#include "kit/editor.h"

namespace kvn::ovr {

// Edits `name`. A file too large for the heap is said to be so, before any
// of it is read, and shown in the browser instead; a file that cannot be
// read is reported on the bottom row.
void EditFile(std::string_view name);

}  // namespace kvn::ovr
