#include "pc/program/environment.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/dos/paths.h"
#include "pc/internal/dos/start.h"
#include "pc/internal/machine/layout.h"
#include "pc/internal/program/environment_internal.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

std::string programHostPath;
std::string interpreterHostPath;  // the PC's own COMMAND.COM, found at start
// The folders of the host's PATH that no drive holds, in order: left out of
// the DOS view, given back to every host program after the DOS PATH's own.
std::string hostOnlyPath;

using internal::UpperAscii;

std::string_view NameOf(std::string_view var) { return var.substr(0, var.find('=')); }

std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NamesCommandCom(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return UpperAscii(cut == std::string_view::npos ? path : path.substr(cut + 1)) == "COMMAND.COM";
}

std::string HostPathToDos(std::string_view hostPath) {
  std::string dos;
  std::string_view rest = hostPath;
  std::string joined;
  while (true) {
    size_t colon = rest.find(':');
    std::string entry(rest.substr(0, colon));
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    if (!entry.empty() && entry.front() == '/' && HostToDos(entry, dos)) {
      if (!joined.empty()) joined += ';';
      joined += dos;
    }
    if (colon == std::string_view::npos) break;
    rest = rest.substr(colon + 1);
  }
  return joined;
}

std::string DosPathToHost(std::string_view dosPath) {
  std::string joined, host;
  std::string_view rest = dosPath;
  while (true) {
    size_t semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    uint16_t error = 0;
    if (!entry.empty() && DosDirToHost(entry, host, error)) {
      if (!joined.empty()) joined += ':';
      joined += host;
    }
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  return joined;
}

// Whether a DOS PATH value holds the root of `letter` ("Z:\\" or "Z:").
bool OnDosPath(std::string_view dosPath, char letter) {
  std::string root = std::string(1, letter) + ":";
  while (true) {
    size_t semi = dosPath.find(';');
    std::string entry = UpperAscii(dosPath.substr(0, semi));
    if (entry == root || entry == root + "\\") return true;
    if (semi == std::string_view::npos) return false;
    dosPath = dosPath.substr(semi + 1);
  }
}

}  // namespace

uint16_t EnvironmentSeg() { return PrefixSeg() ? PeekW(PrefixSeg(), 0x2C) : 0; }

DosEnvironment ReadEnvironment(uint16_t envSeg) {
  DosEnvironment env;
  if (envSeg == 0) envSeg = EnvironmentSeg();
  if (envSeg == 0) return env;
  // The block's own header says how far it reaches; a segment that is not a
  // block is read no further than DOS's limit for an environment.
  uint32_t limit = layout::kEnvMaxBytes;
  uint8_t kind = PeekB(uint16_t(envSeg - 1), 0);
  if (kind == layout::kMcbMiddle || kind == layout::kMcbLast)
    limit = std::min<uint32_t>(limit, uint32_t(PeekW(uint16_t(envSeg - 1), 3)) * 16);
  return ParseEnvironment(Mem({envSeg, 0}), limit);
}

// Pre: `bytes` hold `size` bytes of a block, whatever they are.
DosEnvironment ParseEnvironment(const uint8_t* bytes, size_t size) {
  DosEnvironment env;
  size_t at = 0;
  while (at < size && bytes[at] != 0) {
    size_t start = at;
    while (at < size && bytes[at] != 0) ++at;
    if (at >= size) return env;  // a string cut off by the end of the block
    env.vars.emplace_back(reinterpret_cast<const char*>(bytes + start), at - start);
    ++at;
  }
  at += 1;  // the empty string
  if (at + 2 <= size && (bytes[at] | bytes[at + 1] << 8) >= 1) {
    at += 2;
    size_t start = at;
    while (at < size && bytes[at] != 0) ++at;
    if (at < size) {
      env.programName.assign(reinterpret_cast<const char*>(bytes + start), at - start);
      env.hasProgramName = true;
    }
  }
  return env;
}

std::string GetEnv(std::string_view name) {
  std::string wanted = UpperAscii(name);
  for (const auto& var : ReadEnvironment().vars) {
    if (var.find('=') == std::string::npos) continue;
    if (UpperAscii(NameOf(var)) == wanted) return var.substr(var.find('=') + 1);
  }
  return {};
}

std::vector<std::string> HostFormEnvironment(uint16_t envSeg) {
  std::vector<std::string> host;
  for (const auto& var : ReadEnvironment(envSeg).vars) {
    size_t eq = var.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string name = UpperAscii(NameOf(var));
    if (name == "PATH") {
      std::string path = DosPathToHost(var.substr(eq + 1));
      if (!hostOnlyPath.empty()) path += (path.empty() ? "" : ":") + hostOnlyPath;
      host.push_back(var.substr(0, eq + 1) + path);
    } else if (name == "COMSPEC" && NamesCommandCom(var.substr(eq + 1))) {
      // A child that is a program of the PC finds its interpreter by it.
      std::string file;
      uint16_t error = 0;
      if (!DosToHost(var.substr(eq + 1), file, error) || !IsFile(file)) file = CommandInterpreterHostPath();
      host.push_back(var.substr(0, eq + 1) + file);
    } else {
      host.push_back(var);
    }
  }
  return host;
}

std::string CommandInterpreterHostPath() {
  return interpreterHostPath.empty() ? DirOf(programHostPath) + "/COMMAND.COM" : interpreterHostPath;
}

namespace internal {

void SetProgramHostPath(const std::string& path) { programHostPath = path; }
void SetHostOnlyPath(const std::string& path) { hostOnlyPath = path; }

std::string HostOnlyPath(const std::vector<std::string>& hostEnvironment) {
  std::string value;
  // The last PATH is the one the DOS view takes.
  for (const auto& var : hostEnvironment)
    if (UpperAscii(NameOf(var)) == "PATH" && var.find('=') != std::string::npos) value = var.substr(var.find('=') + 1);
  std::string joined, dos;
  for (size_t at = 0; at <= value.size();) {
    size_t colon = std::min(value.find(':', at), value.size());
    std::string entry = value.substr(at, colon - at);
    at = colon + 1;
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    // A relative entry would name a folder of whatever directory a program
    // runs in; only the host's own folders are kept.
    if (entry.empty() || entry.front() != '/' || HostToDos(entry, dos)) continue;
    if (!joined.empty()) joined += ':';
    joined += entry;
  }
  return joined;
}
void SetCommandInterpreterHostPath(const std::string& path) { interpreterHostPath = path; }

std::string FindCommandInterpreter(const std::vector<std::string>& hostEnvironment, const std::string& programPath) {
  std::string beside = DirOf(programPath) + "/COMMAND.COM";
  if (IsFile(beside)) return beside;
  std::string comspec, path;
  for (const auto& var : hostEnvironment) {
    std::string name = UpperAscii(NameOf(var));
    if (name == "COMSPEC") comspec = var.substr(var.find('=') + 1);
    else if (name == "PATH") path = var.substr(var.find('=') + 1);
  }
  // The PC that started this one names its own (a copy installed elsewhere
  // has none beside it), else the host's PATH leads to one, else the root
  // of the system drive holds it.
  if (NamesCommandCom(comspec) && IsFile(comspec)) return comspec;
  for (size_t at = 0; at <= path.size();) {
    size_t colon = std::min(path.find(':', at), path.size());
    std::string dir = path.substr(at, colon - at);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string file = dir + (dir == "/" ? "" : "/") + "COMMAND.COM";
    if (!dir.empty() && IsFile(file)) return file;
    at = colon + 1;
  }
  std::string root;
  uint16_t error = 0;
  if (DosToHost("C:\\COMMAND.COM", root, error) && IsFile(root)) return root;
  return beside;
}
const std::string& ProgramHostPath() { return programHostPath; }

DosEnvironment DosFormEnvironment(const std::vector<std::string>& hostEnvironment, const std::string& programPath) {
  DosEnvironment env;
  std::string comspec;
  if (!HostToDos(FindCommandInterpreter(hostEnvironment, programPath), comspec)) {
    // Outside every drive: the name alone, which Exec knows as the PC's own.
    comspec = "C:\\COMMAND.COM";
  }
  env.vars.push_back("COMSPEC=" + comspec);
  for (const auto& var : hostEnvironment) {
    size_t eq = var.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string_view name = NameOf(var);
    if (UpperAscii(name) == "COMSPEC") continue;
    std::string dosVar = UpperAscii(name) == "PATH" ? var.substr(0, eq + 1) + HostPathToDos(var.substr(eq + 1)) : var;
    // A name given twice keeps its first place and its last value, as a
    // shell's later assignment wins.
    auto same = std::find_if(env.vars.begin(), env.vars.end(), [&](const std::string& v) { return NameOf(v) == name; });
    if (same != env.vars.end()) *same = std::move(dosVar);
    else env.vars.push_back(std::move(dosVar));
  }
  // The program's own drive is on PATH, so its tools are found there.
  if (char letter = ProgramDriveLetter()) {
    std::string root = std::string(1, letter) + ":\\";
    auto path = std::find_if(env.vars.begin(), env.vars.end(),
                             [](const std::string& v) { return UpperAscii(NameOf(v)) == "PATH"; });
    if (path == env.vars.end()) {
      env.vars.push_back("PATH=" + root);
    } else if (!OnDosPath(path->substr(path->find('=') + 1), letter)) {
      if (path->back() != '=' && path->back() != ';') *path += ';';
      *path += root;
    }
  }
  if (!HostToDos(programPath, env.programName)) {
    env.programName = UpperAscii(programPath.substr(programPath.find_last_of('/') + 1));
  }
  return env;
}

}  // namespace internal

uint32_t WriteEnvironment(uint16_t seg, uint32_t capacity, const DosEnvironment& env) {
  uint32_t tail = 1 + 2 + uint32_t(env.programName.size()) + 1;
  size_t count = env.vars.size();
  uint32_t used = tail;
  for (size_t i = 0; i < count; ++i) used += uint32_t(env.vars[i].size()) + 1;
  while (count > 0 && used > capacity) used -= uint32_t(env.vars[--count].size()) + 1;
  if (used > capacity) return 0;
  uint8_t* out = Mem({seg, 0});
  for (size_t i = 0; i < count; ++i) {
    std::copy(env.vars[i].begin(), env.vars[i].end(), out);
    out += env.vars[i].size();
    *out++ = 0;
  }
  *out++ = 0;
  *out++ = 1;
  *out++ = 0;
  std::copy(env.programName.begin(), env.programName.end(), out);
  out[env.programName.size()] = 0;
  return used;
}

}  // namespace pc
