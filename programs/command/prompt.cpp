#include "programs/command/prompt.h"

#include "pc/video/cp437.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "pc/boot/boot.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/paths.h"
#include "pc/machine/ascii_case.h"
#include "pc/program/environment.h"
#include "pc/program/spawn.h"
#include "pc/program/termination.h"
#include "pc/video/cp437.h"
#include "programs/command/output.h"

namespace pc::command {
namespace {

// The variable that carries the rendered prompt to the shell: PS1 names it
// instead of holding the text, so nothing in a directory name is ever
// expanded by the shell.
constexpr const char* kPromptVar = "DOS_PROMPT";

std::string Basename(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string SingleQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

std::string RenderPrompt(std::string_view prompt) {
  if (prompt.empty()) prompt = "$P$G";
  std::string out;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[64];
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] != '$' || i + 1 >= prompt.size()) {
      out += prompt[i];
      continue;
    }
    char code = UpperAscii(prompt[++i]);
    switch (code) {
      case '_': out += "\r\n"; break;
      case 'E': out += '\x1B'; break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case 'H':
        if (!out.empty()) out.pop_back();
        break;
      case 'N': out += char('A' + GetCurrentDrive()); break;
      case 'P': {
        std::string dir;
        out += GetCurrentDir(0, dir) == kDosOk ? dir : std::string(1, char('A' + GetCurrentDrive())) + ":";
        break;
      }
      case 'D': {
        static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        std::snprintf(buf, sizeof buf, "%s %02d-%02d-%04d", kDays[t.tm_wday], t.tm_mon + 1, t.tm_mday,
                      t.tm_year + 1900);
        out += buf;
        break;
      }
      case 'T':
        std::snprintf(buf, sizeof buf, "%2d:%02d:%02d.00", t.tm_hour, t.tm_min, t.tm_sec);
        out += buf;
        break;
      case 'V':
        std::snprintf(buf, sizeof buf, "DOS Version %u.%02u", Machine().dosMajor, Machine().dosMinor);
        out += buf;
        break;
      default: break;  // DOS shows nothing for a code it does not know
    }
  }
  return out;
}

ShellPrompt PromptForShell(std::string_view shellPath, const std::string& rendered) {
  std::string name = Basename(shellPath);
  std::string text;
  // The host terminal wants LF line ends; the Esc sequences go through.
  for (size_t i = 0; i < rendered.size(); ++i)
    if (!(rendered[i] == '\r' && i + 1 < rendered.size() && rendered[i + 1] == '\n')) text += rendered[i];
  ShellPrompt p;
  if (name == "zsh") {
    // zsh expands % codes but, by default, no parameters in its prompt.
    for (char c : text) p.ps1 += c == '%' ? std::string("%%") : std::string(1, c);
    return p;
  }
  p.ps1 = std::string("${") + kPromptVar + "}";
  // DOS takes its commands in any case; the prompt says to type EXIT.
  const std::string exitAliases = "alias EXIT=exit Exit=exit\n";
  if (name == "bash") {
    p.rcfile = "[ -f ~/.bashrc ] && . ~/.bashrc\nPS1=" + SingleQuoted(p.ps1) + "\n" + exitAliases;
  } else {
    p.envfile = exitAliases;
  }
  return p;
}

namespace {

constexpr const char* kFallbackShell = "/bin/sh";

// The folder of the shell's start-up files while the shell runs: an exit
// procedure removes it however COMMAND.COM ends (a signal to end it ends
// the shell first, then runs the exit procedures).
std::string shellFilesDir;

void RemoveShellFiles() {
  if (shellFilesDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(shellFilesDir, ec);
  shellFilesDir.clear();
}

// Why the shell's file could not be started, in the user's words.
std::string WhyNotStarted(const std::string& shell, int error) {
  struct stat info;
  if (stat(shell.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "it is a folder";
  switch (error) {
    case ENOENT: return "there is no such file";
    case EACCES: return "it may not be run";
    case ENOEXEC: return "it is no program";
    default: return std::strerror(error);
  }
}

// One start of `shell` with the prompt, in the DOS current directory.
SpawnResult StartShell(const std::string& shell) {
  std::string rendered = RenderPrompt(GetEnv("PROMPT"));
  ShellPrompt prompt = PromptForShell(shell, rendered);

  std::vector<std::string> env = HostFormEnvironment();
  std::string text;
  for (size_t i = 0; i < rendered.size(); ++i)
    if (!(rendered[i] == '\r' && i + 1 < rendered.size() && rendered[i + 1] == '\n')) text += rendered[i];
  std::erase_if(env, [](const std::string& v) { return v.rfind("PS1=", 0) == 0 || v.rfind("DOS_PROMPT=", 0) == 0; });
  env.push_back("PS1=" + prompt.ps1);
  // The prompt's own characters (the box and block glyphs) in the
  // terminal's character set; its escape sequences as they stand.
  std::string host;
  for (char c : text) host += uint8_t(c) < 0x80 ? std::string(1, c) : Cp437ToUtf8(std::string_view(&c, 1));
  env.push_back(std::string(kPromptVar) + "=" + host);

  std::vector<std::string> argv{shell};
  std::string rcDir;
  if (!prompt.rcfile.empty() || !prompt.envfile.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvn-shell-XXXXXX").string();
    if (mkdtemp(pattern.data())) rcDir = pattern;
    shellFilesDir = rcDir;
    if (!rcDir.empty()) AddExitProc(RemoveShellFiles);
  }
  if (!rcDir.empty() && !prompt.rcfile.empty()) {
    std::ofstream(rcDir + "/rc") << prompt.rcfile;
    argv = {shell, "--rcfile", rcDir + "/rc", "-i"};
  }
  if (!rcDir.empty() && !prompt.envfile.empty()) {
    // The user's own ENV file is read first, as the shell would have.
    std::string lines;
    auto own = std::find_if(env.begin(), env.end(), [](const std::string& v) { return v.rfind("ENV=", 0) == 0; });
    if (own != env.end()) {
      if (own->size() > 4) lines = ". " + SingleQuoted(own->substr(4)) + "\n";
      env.erase(own);
    }
    std::ofstream(rcDir + "/env") << lines << prompt.envfile;
    env.push_back("ENV=" + rcDir + "/env");
  }
  std::string dosDir, cwd;
  uint16_t error = 0;
  if (GetCurrentDir(0, dosDir) != kDosOk || !DosToHost(dosDir, cwd, error)) cwd.clear();

  SpawnResult result = RunWithTerminal(shell, argv, env, cwd);
  RemoveShellFiles();
  return result;
}

}  // namespace

int RunHostShell() {
  // SHELL as the PC's environment has it (a copy of the host's).
  std::string shell = GetEnv("SHELL");
  if (shell.empty() || shell.front() != '/') shell = kFallbackShell;
  SpawnResult result = StartShell(shell);
  if (result.error != 0 && shell != kFallbackShell) {
    // The user gets a shell all the same, told why it is not their own.
    StdoutWriter()("Cannot start " + shell + " (SHELL): " + WhyNotStarted(shell, result.error) + "; starting " +
                   kFallbackShell + ".\r\n");
    shell = kFallbackShell;
    result = StartShell(shell);
  }
  if (result.error != 0) {
    StdoutWriter()("Cannot start " + shell + ": " + WhyNotStarted(shell, result.error) + ".\r\n");
    return 1;
  }
  return ExitWord(result.status) & 0xFF;
}

}  // namespace pc::command
