// Bringing DOS up on the machine description: drives, the current drive and
// the current directory of each.
#include <climits>
#include <cstdlib>

#include "pc/internal/dos/dos_state.h"
#include "pc/internal/devices.h"
#include "pc/internal/printer/spooler.h"

namespace pc::dos {

bool HostToDosParts(const std::string& hostPath, int& driveIndex, std::vector<std::string>& parts);

DosState& State() {
  static DosState state;
  return state;
}

Drive* DriveAt(int index) {
  if (index < 0 || index >= 26 || !State().drives[index].present) return nullptr;
  return &State().drives[index];
}

}  // namespace pc::dos

namespace pc::internal {

bool InitDos(const BootOptions& options, std::string& error) {
  using namespace pc::dos;
  ResetHandles();
  ResetSearches();
  ClearDirectoryCache();
  DosState& st = State();
  st = DosState{};
  st.major = options.machine.dosMajor;
  st.minor = options.machine.dosMinor;
  st.ems = options.machine.emsPages > 0;
  for (const std::string& var : options.hostEnvironment)
    if (var.starts_with("PATH=")) st.hostPathVar = var.substr(5);
  if (options.hostEnvironment.empty())
    if (const char* path = getenv("PATH")) st.hostPathVar = path;

  SetPrinterSearchPath(st.hostPathVar);

  int first = -1;
  for (const DriveSpec& given : options.machine.drives) {
    if (given.letter < 'A' || given.letter > 'Z') {
      error = std::string("DOSDRIVES: bad drive letter ") + given.letter;
      return false;
    }
    Drive& d = st.drives[given.letter - 'A'];
    d.present = true;
    d.described = given;
    d.root = given.hostDir.empty() ? "/" : given.hostDir;
    if (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
    char real[PATH_MAX];
    d.realRoot = realpath(d.root.c_str(), real) ? std::string(real) : d.root;
    if (first < 0) first = given.letter - 'A';
  }
  st.current = first < 0 ? 2 : first;

  std::string cwd = options.hostCwd;
  if (cwd.empty()) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) cwd = buf;
  }
  int drive = 0;
  std::vector<std::string> parts;
  if (!cwd.empty() && HostToDosParts(cwd, drive, parts)) {
    st.current = drive;
    st.drives[drive].cwd = parts;
  }
  return true;
}

void ShutdownDos() {
  using namespace pc::dos;
  ResetHandles();
  ResetSearches();
  ClearDirectoryCache();
}

}  // namespace pc::internal
