#include "tests/kit/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

namespace testkit {

TempDir::TempDir(std::string_view parent) {
  std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (base / "kvn-test-XXXXXX").string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // A link is never followed: chmod on one changes whatever it points at.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Sub(std::string_view relative) const {
  std::string p = path_ + "/" + std::string(relative);
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace testkit
