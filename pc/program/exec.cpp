#include "pc/program/exec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/memory_blocks.h"
#include "pc/dos/paths.h"
#include "pc/ems/ems.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/memory.h"
#include "pc/program/environment.h"
#include "pc/program/spawn.h"

namespace pc {
namespace {

constexpr uint16_t kBadFormat = 11;
constexpr uint16_t kBadEnvironment = 10;
constexpr size_t kMaxTail = 126;

uint16_t lastExit = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

using internal::UpperAscii;

std::string_view FilePart(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool LooksLikeDosPath(std::string_view arg) {
  bool drive =
      arg.size() >= 2 && arg[1] == ':' && ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'));
  return drive || arg.find('\\') != std::string_view::npos;
}

// What the host can start: an ELF image or a script with its interpreter
// line. Anything else would only fail later, or worse, run through a shell.
bool HostCanStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  if (in.gcount() >= 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') return true;
  return in.gcount() >= 2 && magic[0] == '#' && magic[1] == '!';
}

uint16_t Fail(uint16_t code) {
  SetDosError(code);
  return code;
}

uint16_t ResolveProgram(std::string_view program, std::string& host) {
  uint16_t error = 0;
  if (!program.empty() && DosToHost(program, host, error)) {
    struct stat st {};
    if (stat(host.c_str(), &st) == 0) return kDosOk;
    error = kFileNotFound;
  }
  // COMSPEC may name a place no drive holds: COMMAND.COM is the PC's own.
  if (UpperAscii(FilePart(program)) == "COMMAND.COM") {
    host = CommandInterpreterHostPath();
    return kDosOk;
  }
  if (error == 0 || error == kInvalidDrive)
    error = program.find_first_of("\\/:") == std::string_view::npos ? kFileNotFound : kPathNotFound;
  return error;
}

}  // namespace

std::vector<std::string> HostArguments(std::string_view tail) {
  size_t cr = tail.find('\r');
  if (cr != std::string_view::npos) tail = tail.substr(0, cr);
  if (tail.size() > kMaxTail) tail = tail.substr(0, kMaxTail);
  std::vector<std::string> args;
  size_t at = 0;
  while (at < tail.size()) {
    while (at < tail.size() && IsBlank(tail[at])) ++at;
    size_t start = at;
    while (at < tail.size() && !IsBlank(tail[at])) ++at;
    if (at == start) break;
    std::string arg(tail.substr(start, at - start));
    std::string host;
    uint16_t error = 0;
    if (LooksLikeDosPath(arg) && DosToHost(arg, host, error)) arg = host;
    args.push_back(std::move(arg));
  }
  return args;
}

// The programs of the distribution that run on the PC themselves: the
// command interpreter and the archivers.
static bool IsPcProgram(const std::string& host) {
  std::string name = UpperAscii(FilePart(host));
  return name == "COMMAND.COM" || name == "PKZIP.EXE" || name == "PKUNZIP.EXE" || name == "LHARC.EXE";
}

uint16_t Exec(std::string_view program, std::string_view commandTail, uint16_t envSeg) {
  std::string host;
  if (uint16_t error = ResolveProgram(program, host)) return Fail(error);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail(kFileNotFound);
  if (!S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return Fail(kAccessDenied);
  if (!HostCanStart(host)) return Fail(kBadFormat);

  // DOS gives the child the largest free block; without room there is no child.
  uint16_t childSeg = 0, largest = 0;
  uint16_t saved = PeekDosError();
  DosAllocate(0xFFFF, childSeg, largest);
  if (largest < kChildParagraphs) return Fail(kNotEnoughMemory);
  if (DosAllocate(largest, childSeg, largest) != kDosOk) return Fail(kNotEnoughMemory);
  SetDosError(saved);

  std::vector<std::string> argv{host};
  if (IsPcProgram(host)) {
    // The PC's own programs read their tail as DOS gives it, DOS paths and
    // blanks as they stand.
    std::string_view tail = commandTail.substr(0, commandTail.find('\r'));
    while (!tail.empty() && IsBlank(tail.front())) tail.remove_prefix(1);
    if (!tail.empty()) argv.emplace_back(tail.substr(0, kMaxTail));
  } else {
    for (auto& arg : HostArguments(commandTail)) argv.push_back(std::move(arg));
  }
  std::string dosDir, cwd;
  uint16_t error = 0;
  if (GetCurrentDir(0, dosDir) != kDosOk || !DosToHost(dosDir, cwd, error)) cwd.clear();

  // A child that is a program of the PC starts with the memory its parent
  // left free and without the EMS pages the parent holds.
  std::vector<std::string> env = HostFormEnvironment(envSeg);
  std::erase_if(
      env, [](const std::string& v) { return v.rfind("DOSMEMORYFROM=", 0) == 0 || v.rfind("DOSEMSHELD=", 0) == 0; });
  char from[32];
  std::snprintf(from, sizeof from, "DOSMEMORYFROM=%04X", unsigned(childSeg - 1));
  env.emplace_back(from);
  uint16_t emsFree = 0, emsTotal = 0;
  if (EmsPageCounts(emsFree, emsTotal) == kEmsOk) env.push_back("DOSEMSHELD=" + std::to_string(emsTotal - emsFree));

  SpawnResult result = RunWithTerminal(host, argv, env, cwd);
  DosFreeBlock(childSeg);
  SetDosError(saved);

  switch (result.error) {
    case 0: break;
    case ENOEXEC: return Fail(kBadFormat);
    case EACCES:
    case EPERM: return Fail(kAccessDenied);
    case ENOENT:
    case ENOTDIR: return Fail(kFileNotFound);
    case E2BIG: return Fail(kBadEnvironment);
    default: return Fail(kNotEnoughMemory);
  }
  lastExit = ExitWord(result.status);
  return kDosOk;
}

uint16_t DosExitCode() {
  uint16_t code = lastExit;
  lastExit = 0;
  return code;
}

}  // namespace pc
