// ASKDEMO.EXE: asks one question with the shared question box over a
// patterned screen and says the answer as its parting line.
#include <string>

#include "common/ask_yes_no.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "pc/boot/boot.h"
#include "pc/dos/files.h"
#include "pc/mouse/mouse.h"
#include "pc/program/termination.h"
#include "pc/video/video.h"

int main(int argc, char** argv) {
  if (!pc::BootFromEnvironment(argv[0], 64 * 1024)) return 1;
  pc::SetVideoMode(3);
  for (int r = 1; r <= kit::ScreenHeight(); ++r) kit::FillCells(r, 1, kit::ScreenWidth(), 0xB0, 0x17);
  int buttons = 0;
  if (pc::MouseReset(buttons)) kit::ShowMouse();
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, " * Overwrite file ? ");
  pc::SetVideoMode(3);
  std::string said = std::string("ASKDEMO ") + (yes ? "YES" : escaped ? "ESC" : "NO") + "\r\n";
  uint32_t done = 0;
  pc::WriteFile(1, said.data(), uint32_t(said.size()), done);
  return pc::EndProgram(0);
}
