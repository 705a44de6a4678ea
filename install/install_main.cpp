// INSTALL.EXE: boots the PC and runs the installer on it.
#include "install/installer.h"
#include "pc/boot/boot.h"
#include "pc/program/termination.h"

int main(int argc, char** argv) {
  const char* self = argc > 0 && argv[0] ? argv[0] : "INSTALL.EXE";
  if (!pc::BootFromEnvironment(self, 64 * 1024)) return 1;
  // The keystrokes left in the keyboard buffer start the file manager
  // through the command interpreter once the PC is down.
  return pc::EndProgram(install::RunInstaller());
}
