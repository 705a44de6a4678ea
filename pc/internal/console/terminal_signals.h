// What the terminal console leaves armed for signals: the terminal put back
// on a fatal signal or at exit, and resizes and continues noted for the
// wait that is running.
#pragma once

#include "pc/internal/inside_pc.h"

#include <termios.h>

#include <string_view>

namespace pc::internal {

// From here on a fatal signal or exit writes the restore sequence to
// `outFd` (when >= 0) and sets `modes` on `inFd` (when given).
void ArmTerminalRestore(int outFd, int inFd, const struct termios* modes);
void SetTerminalRestoreSequence(std::string_view sequence);
void DisarmTerminalRestore();

// Fatal signals restore the terminal and end the process as they would
// have; SIGWINCH and SIGCONT are noted and wake TerminalWakeFd().
bool InstallTerminalSignals();
void UninstallTerminalSignals();
int TerminalWakeFd();  // -1 when no handlers are installed
void DrainTerminalWake();
bool TakeResize();    // true once after each SIGWINCH or SIGCONT
bool TakeContinue();  // true once after each SIGCONT

}  // namespace pc::internal
