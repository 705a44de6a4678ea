// Putting a finished file in the place of another in one step. DOS rename
// never overwrites; a copy that replaces a file needs the old one to stay
// whole until the new one is complete, so the switch is one host rename.
// Both take host names as well as 8.3 names (long_names.h, HostNameOf); a
// new target is made under its host name exactly as given.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Renames the file `source` to `target` on the same drive, replacing
// `target` when it exists. The file in place keeps the host permissions the
// old one had beyond what DOS sees (the owner's write bit follows `source`'s
// read-only attribute). Errors: 2 (no source), 3, 5 (source not a file,
// target a directory, read-only or open, a device name), 17 (another drive
// or another host file system), 19.
uint16_t ReplaceFile(std::string_view source, std::string_view target);

// Gives the file `file` the host permissions of the file `model` beyond what
// DOS sees, as ReplaceFile does: a new file that is to take an old one's
// place (a saved text, with the old one kept under another name) is then no
// more readable by others than the old one was. The owner's write bit stays
// `file`'s own (its read-only attribute). Errors: 2, 3, 5 (not files).
uint16_t TakeHostPermissions(std::string_view model, std::string_view file);

}  // namespace pc
