// The least the host's kernel spends on a copy of many small files, by the
// way each new copy takes its name, with nothing of the PC around it: the
// source opened and looked at, its bytes copied (copy_file_range), its date
// set on the copy, both closed. Only the making of the copy's name differs:
//
//   switch_floor direct  FROM TO   under its name at once (O_CREAT|O_EXCL,
//                                  as cp makes a new file)
//   switch_floor rename  FROM TO   a temporary file beside it, renamed into
//                                  place (RENAME_NOREPLACE): the file
//                                  manager's way, relative to the folder's
//                                  descriptor
//   switch_floor rename-path FROM TO   the same by full paths, with one
//                                  lstat of the temporary file before the
//                                  rename: what walking every component of
//                                  a path costs
//   switch_floor tmpfile FROM TO   an unnamed file (O_TMPFILE) linked into
//                                  place (linkat of /proc/self/fd/N), which
//                                  is never seen half-written either
//
// FROM holds the folders D0 .. D9 of files F0.DAT .. F999.DAT (as
// bench/file_ops.sh makes them); TO is made and must not hold them yet.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

enum class Way { kDirect, kRename, kRenamePath, kTmpFile };

bool Fail(const std::string& what) {
  std::perror(what.c_str());
  return false;
}

bool CopyOne(Way way, const std::string& from, const std::string& toDir, int dirFd, const std::string& name,
             std::mt19937& draw) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) return Fail(from);
  char temp[16];
  std::snprintf(temp, sizeof temp, "~kv%05x.$$$", unsigned(draw() & 0xFFFFF));
  const std::string tempPath = toDir + "/" + temp, path = toDir + "/" + name;
  int out = -1;
  switch (way) {
    case Way::kDirect: out = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); break;
    case Way::kRename: out = openat(dirFd, temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); break;
    case Way::kRenamePath:
      out = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      break;
    case Way::kTmpFile: out = openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); break;
  }
  if (out < 0) return Fail(path);
  for (off_t left = st.st_size; left > 0;) {
    ssize_t moved = copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
    if (moved <= 0) return Fail(path);
    left -= moved;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  if (futimens(out, times) != 0) return Fail(path);
  bool placed = true;
  if (way == Way::kRename) {
    placed = renameat2(dirFd, temp, dirFd, name.c_str(), RENAME_NOREPLACE) == 0;
  } else if (way == Way::kRenamePath) {
    struct stat seen {};
    placed = lstat(tempPath.c_str(), &seen) == 0 &&
             renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
  } else if (way == Way::kTmpFile) {
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    placed = linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  if (!placed) return Fail(path);
  close(out);
  close(in);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* ways[] = {"direct", "rename", "rename-path", "tmpfile"};
  int w = 0;
  while (argc == 4 && w < 4 && std::strcmp(argv[1], ways[w]) != 0) ++w;
  if (argc != 4 || w == 4) {
    std::fprintf(stderr, "usage: switch_floor direct|rename|rename-path|tmpfile FROM TO\n");
    return 2;
  }
  const std::string from = argv[2], to = argv[3];
  std::mt19937 draw(std::random_device{}());
  if (mkdir(to.c_str(), 0777) != 0) return Fail(to), 1;
  for (int d = 0; d < 10; ++d) {
    const std::string dir = to + "/D" + std::to_string(d);
    int dirFd = mkdir(dir.c_str(), 0777) == 0 ? open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dirFd < 0) return Fail(dir), 1;
    for (int f = 0; f < 1000; ++f) {
      const std::string name = "F" + std::to_string(f) + ".DAT";
      if (!CopyOne(Way(w), from + "/D" + std::to_string(d) + "/" + name, dir, dirFd, name, draw)) return 1;
    }
    close(dirFd);
  }
  return 0;
}
