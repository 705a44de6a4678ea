// Copies and moves files the way the file manager's per-file routines do,
// for bench/file_ops.sh to time against cp and mv. The host folder DIR is
// drive C:.
//
//   file_ops copy DIR FROM TO [DIR2]   every file of the DOS directory FROM
//                                      (and of its subdirectories, one
//                                      level) into TO
//   file_ops move DIR FROM TO [DIR2]   the same, moved
//
// DIR2, when given, is drive D: (another host file system, for a move that
// copies).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/make_dirs.h"
#include "kit/host_names.h"
#include "ovr/file_transfer.h"
#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "pc/video/video.h"

namespace {

// The files of `dir` and the directories below it, as DOS names.
void Files(const std::string& dir, std::vector<std::string>& files, std::vector<std::string>& dirs) {
  pc::SearchRec rec;
  for (uint16_t e = pc::FindFirst(dir + "\\*.*", pc::FileAttr::kDirectory, rec); e == 0; e = pc::FindNext(rec)) {
    if (rec.name[0] == '.') continue;
    (pc::FileAttr(rec.attr).Directory() ? dirs : files).push_back(rec.name);
  }
}

// The destination folders as the copy and move prompt makes them: under
// the names as typed where the PC has the long-name services.
void MakeTarget(const std::string& dir) {
  if (kit::LongNamesOn(dir)) {
    common::MakeHostDirs(dir);
  } else {
    common::MakeDirs(dir);
  }
}

int Transfer(bool move, const std::string& from, const std::string& to) {
  // As the marked files are copied and moved: a batch at a time.
  kvn::ovr::TransferBatch batch;
  std::vector<std::string> files, dirs;
  Files(from, files, dirs);
  MakeTarget(to);
  for (const std::string& f : files) {
    if (move) {
      bool moved = false;
      kvn::ovr::MoveOneTracked(from + "\\" + f, to + "\\" + f, false, moved);
      if (!moved) return 1;
    } else {
      kvn::ovr::TransferOneFile(kvn::ovr::kTransferCopy, from + "\\" + f, to + "\\" + f, false);
    }
  }
  for (const std::string& d : dirs) {
    std::vector<std::string> inner, none;
    Files(from + "\\" + d, inner, none);
    MakeTarget(to + "\\" + d);
    for (const std::string& f : inner) {
      const std::string a = from + "\\" + d + "\\" + f, b = to + "\\" + d + "\\" + f;
      if (move) {
        bool moved = false;
        kvn::ovr::MoveOneTracked(a, b, false, moved);
        if (!moved) return 1;
      } else {
        kvn::ovr::TransferOneFile(kvn::ovr::kTransferCopy, a, b, false);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 5 && argc != 6) || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "move") != 0)) {
    std::fprintf(stderr, "usage: file_ops copy|move DIR FROM TO [DIR2]\n");
    return 2;
  }
  pc::BootOptions options;
  options.machine.drives = {{.letter = 'C', .hostDir = argv[2]}};
  if (argc == 6) options.machine.drives.push_back({.letter = 'D', .hostDir = argv[5]});
  options.console = pc::MakeHeadlessConsole({});
  options.hostCwd = argv[2];
  options.programPath = std::string(argv[2]) + "/FILEOPS.EXE";
  std::string error;
  if (!pc::Boot(std::move(options), error)) {
    std::fprintf(stderr, "file_ops: %s\n", error.c_str());
    return 1;
  }
  pc::SetVideoMode(3);
  int rc = Transfer(std::strcmp(argv[1], "move") == 0, argv[3], argv[4]);
  pc::Shutdown();
  return rc;
}
