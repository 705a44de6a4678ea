// A PC for the archivers' fuzz targets: booted once per process, headless,
// with drive C in a temporary folder of its own that goes at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "pc/boot/boot.h"
#include "pc/console/headless.h"
#include "pc/machine/machine.h"
#include "pc/program/termination.h"

namespace pc::archivers::fixture {

// The host folder of drive C.
inline const std::string& FuzzDrive() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    // Absolute: the drive is named by its host folder, which TMPDIR may give
    // relative to where the target was started.
    std::string tmpl = (fs::absolute(fs::temp_directory_path()) / "kvn-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    static std::string removed = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    struct Vars {
      std::string drives;
    } vars{"C=" + tmpl};
    auto lookup = [](std::string_view name, void* context) -> std::optional<std::string> {
      if (name == "DOSDRIVES") return static_cast<Vars*>(context)->drives;
      if (name == "DOSEMS") return std::string("0");
      return std::nullopt;
    };
    BootOptions options;
    std::string error;
    if (!ParseMachineDescription(lookup, &vars, options.machine, error)) std::abort();
    options.console = MakeHeadlessConsole();
    options.programPath = tmpl + "/FUZZ.EXE";
    options.hostCwd = tmpl;
    options.hostEnvironment = {"PATH=", "HOME=" + tmpl};
    std::ofstream(options.programPath) << "";
    if (!Boot(std::move(options), error)) std::abort();
    return tmpl;
  }();
  return dir;
}

// Writes `bytes` to the host file `name` of drive C, replacing it.
inline void PutFile(std::string_view name, const void* bytes, size_t size) {
  std::ofstream out(FuzzDrive() + "/" + std::string(name), std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), std::streamsize(size));
}

}  // namespace pc::archivers::fixture
