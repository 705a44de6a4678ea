// Walks a host directory as drive C: the way the tree reader does (find
// first/next with the directory attribute, file sizes added per directory),
// or only counts its directories as the drive scan does. bench/dos_walk.sh
// times it against du -s and find.
//
//   dos_walk walk DIR    prints directories and total bytes
//   dos_walk count DIR   prints the number of directories
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "pc/dos/sizes.h"

namespace {

struct Totals {
  uint32_t dirs = 0;
  uint64_t bytes = 0;
};

void Walk(const std::string& path, bool sizes, Totals& totals) {
  ++totals.dirs;
  uint32_t own = 0;  // this directory's files, as the tree entry keeps them
  pc::SearchRec rec;
  std::string base = path.back() == '\\' ? path : path + "\\";
  // A count asks for directory names alone, as the drive scan does.
  auto needs = sizes ? pc::SearchNeeds::TreeTotals : pc::SearchNeeds::DirectoryNames;
  for (uint16_t e = pc::FindFirst(base + "*.*", pc::FileAttr::kDirectory, rec, needs); e == 0; e = pc::FindNext(rec)) {
    if (!pc::FileAttr(rec.attr).Directory()) {
      if (sizes) own = pc::AddSaturating(own, rec.size);
      continue;
    }
    if (rec.name[0] != '.') Walk(base + rec.name, sizes, totals);
  }
  totals.bytes += own;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "walk") != 0 && std::strcmp(argv[1], "count") != 0)) {
    std::fprintf(stderr, "usage: dos_walk walk|count DIR\n");
    return 2;
  }
  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = argv[2]}};
  options.console = pc::MakeHeadlessConsole({});
  options.hostCwd = argv[2];
  options.programPath = std::string(argv[2]) + "/DOSWALK.EXE";
  std::string error;
  if (!pc::Boot(std::move(options), error)) {
    std::fprintf(stderr, "dos_walk: %s\n", error.c_str());
    return 1;
  }
  bool sizes = std::strcmp(argv[1], "walk") == 0;
  Totals totals;
  Walk("C:\\", sizes, totals);
  pc::Shutdown();
  if (sizes) {
    std::printf("%u directories, %llu bytes\n", totals.dirs, static_cast<unsigned long long>(totals.bytes));
  } else {
    std::printf("%u\n", totals.dirs);
  }
  return 0;
}
