// Running a program or the DOS shell: every child the file manager starts
// goes through RunProgram, which runs it through the swap engine with the
// screen handed to DOS and brings the file manager's screen state back.
#pragma once

#include <string_view>

#include "run/swap_engine.h"

namespace kvn {

// The PROMPT every child gets: two coloured lines with the date and the
// reminder to type EXIT, then the path.
extern const std::string_view kShellPrompt;
constexpr std::string_view kSwapFileName = "KESTRAVO.$$$";

// Runs `commandLine` when its first word is a .COM, .EXE or .BAT file that
// exists where it says or along PATH, after letting the user edit it when
// `askEdit` is set; the program's directory becomes current. Anything else
// does nothing. The caller redraws its windows afterwards.
void RunProgram(std::string_view commandLine, bool askEdit);
// The run itself, with the screen state around it.
void RunCommandLine(std::string_view commandLine);
// The swap messages, the child's environment and the pause after the run.
void OnRunEvent(RunEvent event);

// While one stands, a child that ends with a non-zero exit code leaves its
// output on the terminal with the key wait after the run, whether
// PauseAfterRun is on or not: an archiver that left members out must not
// look like one that did its work.
class PauseWhenChildFails {
 public:
  PauseWhenChildFails();
  ~PauseWhenChildFails();
  PauseWhenChildFails(const PauseWhenChildFails&) = delete;
  PauseWhenChildFails& operator=(const PauseWhenChildFails&) = delete;
};

}  // namespace kvn
