// Bringing DOS up on the machine description: drives, the current drive and
// the current directory of each.
#include <signal.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "pc/internal/dos/dos_state.h"
#include "pc/internal/dos/listed.h"
#include "pc/internal/dos/start.h"
#include "pc/internal/dos/temp_files.h"
#include "pc/internal/printer/spooler.h"

namespace pc::dos {

bool HostToDosParts(const std::string& hostPath, int& driveIndex, std::vector<std::string>& parts);

namespace {

// The folder of the program, when no drive reaches it, becomes a fixed drive
// of its own under the last free letter, so that the program's own files
// (its overlay, COMMAND.COM, the tools shipped beside it) have DOS names.
// Returns the drive's index, or -1 when the folder is on a drive already,
// is not a folder, or no letter is free.
int GiveProgramFolderADrive(DosState& st, const std::string& programPath) {
  size_t slash = programPath.find_last_of('/');
  if (programPath.empty() || programPath.front() != '/' || slash == std::string::npos) return -1;
  std::string folder = slash == 0 ? "/" : programPath.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
  int onDrive = 0;
  std::vector<std::string> parts;
  if (HostToDosParts(folder, onDrive, parts)) return -1;
  for (int i = 25; i >= 0; --i) {
    Drive& d = st.drives[i];
    if (d.present) continue;
    d.present = true;
    d.described.letter = char('A' + i);
    d.described.hostDir = folder;
    d.root = folder;
    char real[PATH_MAX];
    d.realRoot = realpath(folder.c_str(), real) ? std::string(real) : folder;
    return i;
  }
  return -1;
}

}  // namespace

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

char ProgramDriveLetter() {
  int drive = dos::State().programDrive;
  return drive < 0 ? 0 : char('A' + drive);
}

namespace {
struct sigaction fileSizeSignal;
bool fileSizeSignalTaken = false;
}  // namespace

bool InitDos(const BootOptions& options, std::string& error) {
  using namespace pc::dos;
  // A write beyond the host's file-size limit is a short write, as on a
  // full disk, never the end of the program.
  if (!fileSizeSignalTaken) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    fileSizeSignalTaken = sigaction(SIGXFSZ, &ignore, &fileSizeSignal) == 0;
  }
  ResetHandles();
  ResetSearches();
  ClearDirectoryCache();
  ResetListed();
  ResetTemps();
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
  // After the start: the drives the machine describes decide where the
  // program starts, even when it starts in its own folder.
  st.programDrive = GiveProgramFolderADrive(st, options.programPath);
  // What a killed run of a program left beside its file goes at its next
  // start, unless the PC may not change that drive.
  if (size_t slash = options.programPath.find_last_of('/'); slash != std::string::npos && slash > 0) {
    const std::string folder = options.programPath.substr(0, slash);
    int at = 0;
    std::vector<std::string> below;
    if (!HostToDosParts(folder, at, below) || !st.drives[at].described.readOnly) SweepTemps(folder);
  }
  return true;
}

void ShutdownDos() {
  using namespace pc::dos;
  if (fileSizeSignalTaken) sigaction(SIGXFSZ, &fileSizeSignal, nullptr);
  fileSizeSignalTaken = false;
  ResetHandles();
  ResetSearches();
  ClearDirectoryCache();
  ResetListed();
  ResetTemps();
}

}  // namespace pc::internal
