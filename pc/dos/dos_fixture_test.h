// For the tests of pc/dos: DOS brought up alone over temporary directories,
// as Boot brings it up, without the rest of the PC.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/console/console.h"
#include "pc/internal/devices.h"
#include "pc/machine/boot.h"

namespace pc::dos::testing {

struct DriveSetup {
  pc::DriveSpec described;
  std::string startDir;  // relative to drive C:'s root: the host cwd at start
};

class DosDrives {
 public:
  explicit DosDrives(std::vector<pc::DriveSpec> drives = {{.letter = 'C'}}, std::string startDir = {},
                     uint8_t major = 6, uint8_t minor = 22, unsigned emsPages = 256) {
    for (auto& d : drives) {
      if (d.hostDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvn-dos-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary directory";
        d.hostDir = pattern;
        temps_.push_back(pattern);
      }
    }
    drives_ = drives;
    pc::BootOptions options;
    options.machine.drives = drives;
    options.machine.dosMajor = major;
    options.machine.dosMinor = minor;
    options.machine.emsPages = emsPages;
    options.hostCwd = startDir.empty() ? drives.front().hostDir : drives.front().hostDir + "/" + startDir;
    options.hostEnvironment = {"PATH="};
    std::string error;
    Start(options);
  }
  ~DosDrives() {
    pc::internal::ShutdownDos();
    std::error_code ec;
    for (const auto& t : temps_) {
      // Read-only directories left by a test must not keep their files. A
      // link is never followed: chmod on one changes whatever it points at.
      for (auto it = std::filesystem::recursive_directory_iterator(t, ec);
           it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
      std::filesystem::remove_all(t, ec);
    }
  }

  void Start(const pc::BootOptions& options) {
    std::string error;
    if (!pc::internal::InitDos(options, error)) ADD_FAILURE() << "InitDos: " << error;
  }

  const std::string& Host(char letter) const {
    for (const auto& d : drives_)
      if (d.letter == letter) return d.hostDir;
    static std::string none;
    return none;
  }
  std::string HostPath(char letter, std::string_view rel) const { return Host(letter) + "/" + std::string(rel); }
  void Write(char letter, std::string_view rel, std::string_view contents) const {
    std::filesystem::path p = HostPath(letter, rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(contents.data(), std::streamsize(contents.size()));
  }
  void MakeDir(char letter, std::string_view rel) const { std::filesystem::create_directories(HostPath(letter, rel)); }
  std::string Read(char letter, std::string_view rel) const {
    std::ifstream in(HostPath(letter, rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(char letter, std::string_view rel) const {
    struct stat st;
    return lstat(HostPath(letter, rel).c_str(), &st) == 0;
  }

 private:
  std::vector<pc::DriveSpec> drives_;
  std::vector<std::string> temps_;
};

}  // namespace pc::dos::testing
