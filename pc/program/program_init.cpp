// The program's start on the PC: its environment block, and the run-time's
// ending wired to DOS's own Ctrl+C.
#include <string>

#include "pc/dos/memory_blocks.h"
#include "pc/internal/machine/layout.h"
#include "pc/internal/machine/vectors_internal.h"
#include "pc/internal/program/environment_internal.h"
#include "pc/internal/program/termination_internal.h"
#include "pc/machine/memory.h"
#include "pc/program/termination.h"

namespace pc::internal {

bool InitProgram(const BootOptions& options, std::string& error) {
  SetProgramHostPath(options.programPath);
  SetHostOnlyPath(HostOnlyPath(options.hostEnvironment));
  SetCommandInterpreterHostPath(FindCommandInterpreter(options.hostEnvironment, options.programPath));
  uint16_t seg = layout::EnvSeg();
  uint32_t capacity = uint32_t(PeekW(uint16_t(seg - 1), 3)) * 16;
  uint32_t used = WriteEnvironment(seg, capacity, DosFormEnvironment(options.hostEnvironment, options.programPath));
  if (used == 0) {
    error = "the DOS environment does not fit in its block";
    return false;
  }
  // What the block does not need goes back to DOS, as COMMAND.COM sizes it.
  uint16_t largest = 0;
  DosResizeBlock(seg, uint16_t((used + 15) / 16), largest);
  SetBreakTerminates([](int code) { TerminateProgram(code); });
  return true;
}

void ShutdownProgram() {
  RunExitProcs();
  SetBreakTerminates(nullptr);
  SetProgramHostPath({});
  SetHostOnlyPath({});
  SetCommandInterpreterHostPath({});
}

}  // namespace pc::internal
