// What a ZIP or LZH archive holds: a window of its members with their
// sizes, packed sizes, ratio, method, date and time, and the totals; Enter on
// a member shows its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/archivers/members.h"

namespace kvn::ovr {

// One line of the window for a member, and the totals line.
std::string MemberLine(const pc::archivers::ArchiveMember& m);
std::string TotalsLine(const std::vector<pc::archivers::ArchiveMember>& members);
// The heading over the columns.
std::string ColumnsLine();

// Opens the window on the archive `name` (a full DOS name). A file that is
// no archive, or a damaged one, is said on the bottom row until a key.
// Enter on a member unpacks it into a view file (~KVV1234.$$$ in TEMP, TMP
// or the program's own folder) for the browser.
void ShowArchiveContents(std::string_view name);

// Removes the view files a program killed while it showed a member left
// behind; called at start.
void RemoveLeftoverViews();

}  // namespace kvn::ovr
