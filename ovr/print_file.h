// Printing through the PC's printer (PRN): a file with its tabs expanded and
// a form feed after it, or, from the tree pane, the directory tree as text
// with its totals; and the printer's line feed and form feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

// Asks first; an empty name prints the tree pane's tree.
void PrintFile(std::string_view name);
// "LINE" or "FORM".
void PrinterCommand(std::string_view what);

// The bytes the printer gets for a file's bytes: tabs to every 8th column
// (counted from the last CR, LF or form feed). `column` carries on from
// one piece of a file to the next.
std::string ExpandForPrinter(std::string_view bytes, int& column);

}  // namespace kvn::ovr
