// Deleting the one entry under the bar, after a question: a file, or an
// empty directory.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvn::ovr {

// `pane` is the pane argument (0 file pane, 2 tree pane); `name` the full
// path of the file or directory. True when the pane must be read again: the
// entry was deleted, or it is no longer what the pane listed (gone, or its
// name stands for another file now, which is refused). A directory must be
// empty, as DOS wants it; a read-only file is refused, never forced. Drives
// and roots are left alone.
bool DeleteEntry(uint8_t pane, std::string_view name);

}  // namespace kvn::ovr
