// The file browser on its own, for the bench: `browse_view DOSNAME [+G]`
// shows the file on the PC's screen (at its end with +G) until Esc.
#include <cstring>
#include <string>

#include "kit/browser.h"
#include "kit/command_table.h"
#include "pc/boot/boot.h"
#include "pc/program/termination.h"
#include "pc/video/video.h"

int main(int argc, char** argv) {
  if (argc < 2 || !pc::BootFromEnvironment(argv[0], 64 * 1024)) return 1;
  pc::SetVideoMode(3);
  kit::Browser browser;
  if (browser.Open(argv[1]) != 0) return pc::EndProgram(2);
  if (argc > 2 && std::strcmp(argv[2], "+G") == 0) browser.HandleCommand(kit::cmd::kLast);
  browser.Run(kit::PageColors{});
  pc::SetVideoMode(3);
  return pc::EndProgram(0);
}
