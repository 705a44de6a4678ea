// The configuration dialog (Ctrl+Z): the editor and archiver programs and
// the four yes/no settings asked in turn on the two bottom rows, then the
// settings stored into KVN.EXE. Each step can also be asked alone (the
// Settings menu); then nothing is stored until the exit.
#pragma once

#include <string>

namespace kvn {

enum class ConfigStep : uint8_t { Editor, Unzip, Zip, Lharc, Pause, ExitPrompt, SkipSame, AppMenu };

void ConfigDialog();
// One step as the Settings menu asks it.
void AskConfigStep(ConfigStep step);

// What F7 in a program prompt opens: a picker that writes the program's
// full name into `name` when the user picks one and leaves it alone when
// the user cancels. The applications menu's search window registers
// itself here; until one is registered F7 says so.
using ProgramPicker = void (*)(std::string& name);
void SetProgramPicker(ProgramPicker picker);

// True for an existing file that is neither a directory nor a volume label.
bool ProgramFileExists(const std::string& name);

// The 52 characters shown under a program that does not exist.
extern const std::string kDoesNotExist;

}  // namespace kvn
