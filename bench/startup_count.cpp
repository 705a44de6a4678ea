// The directory capacity dialog's count of a drive, as a program of its own
// so bench/startup_bench.sh can time it against find -type d | wc -l:
//
//   startup_count DIR   prints the directories below DIR as drive C: counts them
#include <cstdio>
#include <string>

#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "settings/drive_scan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_count DIR\n");
    return 2;
  }
  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = argv[1]}};
  options.console = pc::MakeHeadlessConsole({});
  options.hostCwd = argv[1];
  options.programPath = std::string(argv[1]) + "/COUNT.EXE";
  std::string error;
  if (!pc::Boot(std::move(options), error)) {
    std::fprintf(stderr, "startup_count: %s\n", error.c_str());
    return 1;
  }
  int32_t count = kvn::CountDirectories("C:\\");
  pc::Shutdown();
  std::printf("%d\n", count);
  return 0;
}
