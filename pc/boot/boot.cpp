/*
 * Starts and stops the PC by running a table of device stages forwards and backwards. Boot fills
 * in missing options from the host, brings up the stages in order, and undoes the finished ones if
 * a later one fails. Once all are up, it hands ShutdownDevices to PowerOn for the later power-off.
 * BootFromEnvironment wraps this for programs on a real terminal and prints any failure.
 */
#include "pc/boot/boot.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "pc/console/terminal.h"
#include "pc/internal/console/streams.h"
#include "pc/internal/dos/start.h"
#include "pc/internal/ems/start.h"
#include "pc/internal/machine/clock_internal.h"
#include "pc/internal/machine/power.h"
#include "pc/internal/machine/vectors_internal.h"
#include "pc/internal/program/termination_internal.h"
#include "pc/machine/console.h"
#include "pc/mouse/mouse.h"

// The host's environment, a list ended by a null pointer; POSIX leaves its declaration to the
// program.
extern char** environ;

namespace pc {
namespace {

// An init may change the options for the stages after it. One that fails must clean up after
// itself, since Boot calls shutdown only for the stages before it.
struct Stage {
  bool (*init)(BootOptions&, std::string&);
  void (*shutdown)();
};

// clang-format off
// The devices in the order they come up; they go down in reverse.
const Stage kStages[] = {
  {[](BootOptions& o, std::string& e) { return internal::InitMemory(o, e); },  internal::ShutdownMemory},
  {[](BootOptions& o, std::string& e) { return internal::InitDos(o, e); },     internal::ShutdownDos},
  {[](BootOptions& o, std::string& e) { return internal::InitEms(o, e); },     internal::ShutdownEms},
  {[](BootOptions& o, std::string& e) { return internal::InitProgram(o, e); }, internal::ShutdownProgram},
  {[](BootOptions& o, std::string& e) { return internal::InitConsole(o, e); }, internal::ShutdownConsole},
};
// clang-format on
constexpr int kStageCount = int(sizeof kStages / sizeof kStages[0]);

std::string AbsoluteProgramPath(const std::string& path) {
  std::error_code ec;
  if (path.find('/') == std::string::npos) {
    // A bare name came through the host's PATH: the running file is the truth.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
  }
  // Parts of the path that do not exist are accepted; on an error the path is returned as given.
  auto absolute = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : absolute.string();
}

void ShutdownDevices() {
  for (int i = kStageCount - 1; i >= 0; --i) kStages[i].shutdown();
}

}  // namespace

bool Boot(BootOptions options, std::string& error) {
  if (Booted()) {
    error = "the PC is already running";
    return false;
  }
  if (options.hostEnvironment.empty())
    for (char** e = environ; e && *e; ++e) options.hostEnvironment.emplace_back(*e);
  if (options.hostCwd.empty()) {
    std::error_code ec;
    options.hostCwd = std::filesystem::current_path(ec).string();
    if (ec) options.hostCwd = "/";
  }
  if (!options.programPath.empty()) options.programPath = AbsoluteProgramPath(options.programPath);
  // Checked before any device is up, so there is nothing to undo.
  if (options.machine.drives.empty()) {
    error = "DOSDRIVES: no drive given";
    return false;
  }

  internal::SetMachine(options.machine);
  internal::RestartClock();
  for (int i = 0; i < kStageCount; ++i) {
    if (kStages[i].init(options, error)) continue;
    // If the third stage fails, i is 2 and stages 1 and 0 go down, in that order.
    for (int j = i - 1; j >= 0; --j) kStages[j].shutdown();
    return false;
  }
  // The console resolves an unset display class and mouse from the terminal.
  internal::SetMachine(options.machine);
  // Has to follow the stages, because InitConsole settles whether there is a mouse.
  internal::SetMouseVector(MousePresent());
  internal::PowerOn(ShutdownDevices);
  return true;
}

void Shutdown() { internal::PowerOff(); }

bool BootFromEnvironment(const std::string& programPath, uint32_t imageBytes) {
  BootOptions options;
  std::string error;
  if (!MachineDescriptionFromEnvironment(options.machine, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  // With no console set, InitConsole would fall back to the headless one.
  options.console = MakeTerminalConsole();
  options.programPath = programPath;
  options.imageBytes = imageBytes;
  if (!Boot(std::move(options), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace pc
