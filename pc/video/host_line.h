// The line of host text below the screen (a host path, as the host spells
// it) turned into what a terminal may be sent: every byte that is not
// printable text shown as an escape, never sent raw.
#pragma once

#include <string>
#include <string_view>

#include "pc/video/charset.h"

namespace pc {

// `text` in the terminal's set, at most `width` cells wide. UTF-8 is shown
// as it is; a byte that starts no UTF-8 character and a control character
// appear as \xHH, other characters a terminal would not show as text (line
// and paragraph separators, direction and zero-width format characters,
// unassigned ones) as \uHHHH. A character the set lacks is "?". A text
// too wide keeps its end, after "...".
std::string HostLineText(std::string_view text, int width, const TerminalCharset& charset);

}  // namespace pc
