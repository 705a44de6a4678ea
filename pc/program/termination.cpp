/*
 * Ends a program in a fixed order: exit procedures, then the pending key line is read, then the PC
 * goes down, then the command interpreter runs that line. The exit procedures and the BIOS
 * keyboard buffer are the shared state. What the hand-over needs is copied into a struct first,
 * because the child starts only after power-off.
 */
#include "pc/program/termination.h"

#include <cstdlib>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/internal/machine/power.h"
#include "pc/internal/program/termination_internal.h"
#include "pc/machine/machine.h"
#include "pc/machine/memory.h"
#include "pc/machine/vectors.h"
#include "pc/program/environment.h"
#include "pc/program/spawn.h"

namespace pc {
namespace {

std::vector<ExitProc> exitProcs;

// Head and tail must both be even offsets inside the ring; otherwise stepping by 2 from head might
// never meet tail.
bool InBuffer(uint16_t off) { return off >= kKbdBufferStart && off + 1 < kKbdBufferEnd && off % 2 == 0; }

uint16_t Advance(uint16_t off) {
  off = uint16_t(off + 2);
  return off >= kKbdBufferEnd ? kKbdBufferStart : off;
}

struct Handover {
  std::string line, cwd, interpreter;
  std::vector<std::string> env;
};

// Everything the hand-over needs is read while the PC is still up.
std::optional<Handover> PrepareHandover() {
  if (!Booted()) return std::nullopt;
  std::optional<std::string> line = TakePendingKeyLine();
  if (!line) return std::nullopt;
  Handover h;
  h.line = *line;
  std::string dosDir;
  uint16_t error = 0;
  // With an empty cwd SpawnAndWait skips chdir, so the child starts in this process's own
  // directory.
  if (GetCurrentDir(0, dosDir) != kDosOk || !DosToHost(dosDir, h.cwd, error)) h.cwd.clear();
  h.interpreter = CommandInterpreterHostPath();
  h.env = HostFormEnvironment();
  return h;
}

void RunHandover(const Handover& h) {
  // The line is one argument: COMMAND.COM reads it as DOS would, no host
  // shell ever sees it.
  SpawnAndWait(h.interpreter, {h.interpreter, "/C", h.line}, h.env, h.cwd);
}

}  // namespace

namespace internal {
void RunExitProcs() {
  while (!exitProcs.empty()) {
    // Taken off the list before the call, so a procedure that itself ends the program is not run
    // twice.
    ExitProc proc = std::move(exitProcs.back());
    exitProcs.pop_back();
    if (proc) proc();
  }
}
}  // namespace internal

void AddExitProc(ExitProc proc) {
  if (proc) exitProcs.push_back(std::move(proc));
}

std::optional<std::string> TakePendingKeyLine() {
  uint16_t head = PeekW(kBiosSeg, kKbdHead), tail = PeekW(kBiosSeg, kKbdTail);
  if (!InBuffer(head) || !InBuffer(tail)) return std::nullopt;
  std::string line;
  for (uint16_t at = head; at != tail; at = Advance(at)) {
    uint16_t key = PeekW(kBiosSeg, at);
    // Only the character byte counts: 1C0Dh matches by its 0Dh. Enter alone yields an empty line,
    // not nullopt.
    if (uint8_t(key) == 0x0D) {
      // Moving head past the Enter consumes the line; later keys stay pending.
      PokeW(kBiosSeg, kKbdHead, Advance(at));
      return line;
    }
    // Extended keys (character 0 or E0h) have no place on a command line.
    if (uint8_t(key) != 0 && uint8_t(key) != 0xE0) line += char(uint8_t(key));
  }
  return std::nullopt;
}

int EndProgram(int exitCode) {
  internal::RunExitProcs();
  std::optional<Handover> handover = PrepareHandover();
  internal::PowerOff();
  if (handover) RunHandover(*handover);
  return exitCode;
}

void TerminateProgram(int exitCode) { std::exit(EndProgram(exitCode)); }

}  // namespace pc
