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

#include "pc/boot/boot.h"
#include "pc/internal/dos/start.h"
#include "pc/machine/console.h"
#include "tests/kit/temp_dir.h"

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
        d.hostDir = testkit::MakeTempDir("kvn-dos");
        temps_.push_back(d.hostDir);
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
    // Read-only directories a test leaves lose their files too; a link is
    // never followed.
    for (const auto& t : temps_) testkit::RemoveTempDir(t);
  }

  // A folder of this test's own that lies on no drive, for links that lead
  // off the drive: "<dir>/<rel>" made as a file with `contents`, or as a
  // directory when `rel` ends in '/'. Returns the host path.
  std::string Outside(std::string_view rel, std::string_view contents = {}) {
    if (outside_.empty()) {
      outside_ = testkit::MakeTempDir("kvn-outside");
      temps_.push_back(outside_);
    }
    std::filesystem::path p = outside_ + "/" + std::string(rel);
    if (!rel.empty() && rel.back() == '/') {
      std::filesystem::create_directories(p);
      std::string made = p.string();
      made.pop_back();
      return made;
    }
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(contents.data(), std::streamsize(contents.size()));
    return p.string();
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
  std::string outside_;
};

}  // namespace pc::dos::testing
