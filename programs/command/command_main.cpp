// COMMAND.COM, the PC's command interpreter: /C runs one command line;
// without it the user's own shell stands in for the interactive prompt.
#include <string>

#include "pc/boot/boot.h"
#include "pc/dos/memory_blocks.h"
#include "pc/machine/memory.h"
#include "pc/program/termination.h"
#include "programs/command/interpreter.h"
#include "programs/command/prompt.h"

namespace {

// A small program: its image, and a little heap for its own needs; the
// rest of memory is given back for the programs it runs.
constexpr uint32_t kImageBytes = 32 * 1024;
constexpr uint16_t kKeepParagraphs = (kImageBytes + 256 + 16 * 1024) / 16;

}  // namespace

int main(int argc, char** argv) {
  if (!pc::BootFromEnvironment(argv[0], kImageBytes)) return 1;
  uint16_t largest = 0;
  pc::DosResizeBlock(pc::PrefixSeg(), kKeepParagraphs, largest);

  // DOS hands a program one command tail; the host splits it, so join it
  // back before looking for /C.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  std::string line;
  bool runLine = false;
  for (size_t at = 0; at + 1 < tail.size(); ++at) {
    if (tail[at] == '/' && (tail[at + 1] == 'C' || tail[at + 1] == 'c') && (at == 0 || tail[at - 1] == ' ')) {
      runLine = true;
      line = tail.substr(at + 2);
      if (!line.empty() && line.front() == ' ') line.erase(0, 1);
      break;
    }
  }
  if (!runLine) return pc::EndProgram(pc::command::RunHostShell());

  pc::command::Session session{pc::command::StdoutWriter()};
  pc::command::RunLine(session, line);
  return pc::EndProgram(session.errorLevel);
}
