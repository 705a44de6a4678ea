// The settings questions one at a time, as the pull-down menu asks them:
// the same prompts, hints and checks as the configuration dialog, but
// nothing is stored at once (the store at exit keeps the change) and the
// yes/no questions do not blank the bottom rows first.
#pragma once

#include <cstdint>
#include <string>

namespace kvn {

// The program names, each asked until it is empty or names an existing
// file (80 characters, 70 shown; F7 picks a program).
void AskEditorProgram();   // menu item 47
void AskUnzipProgram();    // menu item 41
void AskZipProgram();      // menu item 42
void AskLharcProgram();    // menu item 43

// The switches, each a yes/no question.
void AskPauseAfterRun();     // 48 "Pause after running programs?"
void AskExitPrompt();        // 49 "Prompt when exiting Kestravolin?"
void AskSkipSameFiles();     // 52 "Skip copy or move if same name, size & time?"
void AskStartWithAppMenu();  // 57 "Start up Kestravolin with Application Menu?"

// Runs the question of a pull-down menu number (41, 42, 43, 47, 48, 49, 52,
// 57); false, with nothing asked, for any other number.
bool AskSettingsQuestion(uint8_t menuChoice);

// F7 at a program prompt: lets the user pick a program file and, when one
// is picked, writes its full name into `program` and returns true; on a
// cancel `program` is left as it was. Without a picker (nullptr) F7 says on
// the bottom row that browsing is not available and the prompt comes again.
using ProgramPicker = bool (*)(std::string& program);
void SetProgramPicker(ProgramPicker picker);
ProgramPicker CurrentProgramPicker();

}  // namespace kvn
