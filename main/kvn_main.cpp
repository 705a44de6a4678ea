// KVN.EXE: boots the PC from the machine's description and runs the file
// manager on it.
#include "main/overlay_digest.h"
#include "main/startup.h"
#include "pc/boot/boot.h"
#include "pc/overlay/overlay.h"
#include "pc/program/termination.h"

namespace {

// The size the program's image stands for in the PC's memory: its code and
// data below the heap.
constexpr uint32_t kImageBytes = 200 * 1024;

}  // namespace

int main(int argc, char** argv) {
  // No overlay file runs but the one this program was built with.
  pc::SetOverlayDigest(kvn::kOverlayDigest);
  // The PC finds the running file from the name it was started by.
  const char* self = argc > 0 && argv[0] ? argv[0] : "KVN.EXE";
  if (!pc::BootFromEnvironment(self, kImageBytes)) return 1;
  // Ending through the PC runs the exit procedures and hands a key line
  // left in the keyboard buffer to the command interpreter.
  return pc::EndProgram(kvn::StartUp());
}
