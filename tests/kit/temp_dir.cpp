#include "tests/kit/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testkit {
namespace {

struct Made {
  std::mutex lock;
  std::vector<std::string> dirs;
  pid_t owner = 0;
};

Made& Registry() {
  static Made* made = new Made;  // outlives every static destructor
  return *made;
}

void RemoveAllAtExit() {
  Made& made = Registry();
  std::lock_guard<std::mutex> hold(made.lock);
  // A forked child shares its parent's folders: only their maker removes them.
  if (getpid() != made.owner) return;
  // RemoveTree rather than RemoveTempDir, which would lock the mutex already held here.
  for (const auto& dir : made.dirs) RemoveTree(dir);
  made.dirs.clear();
}

// Pre: `dir` was found a directory by lstat.
void OpenUp(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if ((st.st_mode & S_IRWXU) != S_IRWXU &&
      fchmodat(AT_FDCWD, dir.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
    // Left closed: the removal afterwards says what it could not remove.
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> subdirs;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + e->d_name;
    struct stat est;
    if (lstat(path.c_str(), &est) == 0 && S_ISDIR(est.st_mode)) subdirs.push_back(path);
  }
  closedir(d);
  for (const auto& sub : subdirs) OpenUp(sub);
}

}  // namespace

std::string MakeTempDir(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary directory " << pattern;
    return {};
  }
  Made& made = Registry();
  std::lock_guard<std::mutex> hold(made.lock);
  if (made.owner != getpid()) {
    // The first folder of this process (a forked child starts its own list).
    if (made.owner == 0) std::atexit(RemoveAllAtExit);
    // A forked child inherits the exit handler together with the list. It drops the parent's names
    // and does not register the handler again.
    made.owner = getpid();
    made.dirs.clear();
  }
  made.dirs.push_back(pattern);
  return pattern;
}

void RemoveTempDir(const std::string& dir) {
  if (dir.empty()) return;
  RemoveTree(dir);
  Made& made = Registry();
  std::lock_guard<std::mutex> hold(made.lock);
  made.dirs.erase(std::remove(made.dirs.begin(), made.dirs.end(), dir), made.dirs.end());
}

void RemoveTree(const std::string& path) {
  OpenUp(path);
  // Errors end up in ec and are ignored, so a failed removal does not throw out of the destructors
  // that call this.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);  // removes links, never what they name
}

}  // namespace testkit

namespace testkit {

// A folder made in `parent` is not entered in the list; its removal rests on the destructor alone.
TempDir::TempDir(std::string_view parent) {
  if (parent.empty()) {
    path_ = MakeTempDir("kvn-test");
    registered_ = true;
    return;
  }
  std::string pattern = (std::filesystem::path(parent) / "kvn-test-XXXXXX").string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  if (registered_) {
    RemoveTempDir(path_);
  } else if (!path_.empty()) {
    RemoveTree(path_);
  }
}

std::string TempDir::Sub(std::string_view relative) const {
  std::string p = path_ + "/" + std::string(relative);
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace testkit
