// Renaming the one entry under the bar: a file of the file pane or a
// directory of the tree, asked for on the bottom row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::ovr {

// Asks for the new name of `name` (a full path) and renames it in its own
// directory. True when the pane must be read again: the entry was renamed,
// or it was refused because the entry is no longer what the pane listed
// (gone, or its name stands for another file now). False when the user
// cancelled, kept the name, or the rename failed otherwise. A failure's
// reason is shown until a key or button is pressed.
bool RenameEntry(std::string_view name);

// What the entry operations say when they cannot do what was asked: the
// bell, the text on the bottom row in 4Eh, a wait for a key or button, then
// both bottom rows blank again.
void EntryFailure(std::string_view text);
// A DOS error in words, for those messages.
std::string DosErrorText(uint16_t code);
// Whether an operation's error says the pane's listing no longer holds: the
// entry is gone, or its name stands for another file than the one listed.
bool ListingOutOfDate(uint16_t code);
// True for a new name that stays inside its directory: no drive, no path,
// no wildcard, not empty and no more than 8.3.
bool IsPlainName(std::string_view name);

}  // namespace kvn::ovr
