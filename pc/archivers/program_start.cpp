/*
 * Shared start of the archiver programs: boots the PC, hands `run` the arguments without the
 * program's name, and ends with its result.
 */
#include "pc/archivers/programs.h"
#include "pc/dos/paths.h"
#include "pc/machine/boot.h"
#include "pc/machine/memory.h"
#include "pc/program/termination.h"

namespace pc::archivers {

int ProgramMain(int argc, char** argv, int (*run)(const std::vector<std::string>&)) {
  constexpr uint32_t kImageBytes = 64 * 1024;
  // Without a PC neither `run` nor EndProgram is reached.
  if (!BootFromEnvironment(argv[0], kImageBytes)) return 1;
  SetFullNameLimit(127);
  std::vector<std::string> args(argv + 1, argv + argc);
  return EndProgram(run(args));
}

}  // namespace pc::archivers
