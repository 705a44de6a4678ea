// Viewing a file in the component pack's browser: Enter on a file that is
// neither a program nor an archive, F7 from either pane, and the editor's
// way out for a file too large for it.
#pragma once

#include <string_view>

#include "kit/browser.h"

namespace kvn::ovr {

// The colours of the browser and the editor on this screen.
kit::PageColors FullScreenColors();
// Shows `name` in the browser; a file that cannot be opened is reported on
// the bottom row. True when it was shown.
bool ViewFile(std::string_view name);
// The extensions whose files Enter leaves to their own modules.
bool IsArchiveFile(std::string_view name);

// Enter on the file pane's entry: views it unless it is a program or an
// archive, which their own modules open.
void OpenCurrentFile();
// F7: the file under the file pane's bar; from the tree pane, or with the
// bar on a directory, the name is asked for first.
void ViewFileOrAsk();

}  // namespace kvn::ovr
