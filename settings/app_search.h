// Filling an entry of the applications menu: the command line and the menu
// text asked for on the two bottom rows, or first a program picked in a
// directory browser. The browser also serves as a plain program picker
// (entry number 999) for the prompts that take a program's name.
#pragma once

#include <cstdint>
#include <string>

#include "kit/dir_list.h"

namespace kvn {

constexpr uint16_t kPickOnly = 999;

// The browser of the current DOS directory showing drives, directories and
// programs; on Enter on a file `command` becomes its full name. For entry
// 1 to 20 the entry is then edited as EditAppEntry does. True when a
// program was picked (999) or the entry completed.
bool AppSearchWindow(std::string& command, std::string& name, uint16_t index);
// The browser as the program picker of the settings prompts' F7: on a pick
// `program` becomes the program's full name, on a cancel it stays.
void PickProgram(std::string& program);
// F7 in the program prompts (the configuration dialog): the browser picks
// a program and writes its full name into the field; Esc leaves it.
// Registered at start-up.
void UseSearchWindowAsProgramPicker();

// The command line (its program must exist), then the menu text. True when
// both were accepted; the command comes back padded to 80 characters and
// the text to 20.
bool EditAppEntry(std::string& command, std::string& name, uint16_t index);
// True for an entry the browser leaves out: ".", volume labels, ".." at a
// drive's root, and files that are not .COM, .EXE or .BAT.
bool ProgramFilter(const kit::DirEntry& entry, bool atRoot);

// The program part of a command line as DOS takes it: the first word,
// doubled backslashes single, each component cut to 8.3.
std::string ProgramPathOf(const std::string& command);

}  // namespace kvn
