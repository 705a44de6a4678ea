// The configuration dialog: every setting that has a question of its own,
// asked in turn on the two bottom rows, then stored into the program file.
#pragma once

#include <string_view>

namespace kvn {

// The editor, the unzip, zip and LHARC programs, then the four switches;
// ends with StoreConfigBlock in every case.
void ConfigDialog();

// The message under a program name that does not exist: 52 characters, a
// NUL (shown blank), 1Eh pointing up at the name, and the text.
std::string_view MissingProgramMessage();

}  // namespace kvn
