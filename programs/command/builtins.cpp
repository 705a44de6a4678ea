/*
 * Carries out the commands the command interpreter handles itself. RunBuiltin matches the start of
 * a line against a table of names and hands the rest to one function, which answers through
 * session.out or by changing the session. IF passes its own tail to RunLine, so a condition can
 * guard another command, a further IF included. SET ends in SetVariable, which edits a copy of the
 * environment and writes it back to its memory block, enlarging the block when needed.
 */
#include "programs/command/builtins.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/memory_blocks.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/memory.h"
#include "pc/program/environment.h"
#include "programs/command/dir.h"
#include "programs/command/output.h"

namespace pc::command {

// Command words and DOS names compare in upper case, ASCII letters only.

namespace {

// Returns a narrower view of the same characters, so the text behind it must outlive the result.
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void Cd(Session& session, std::string_view args) {
  args = Trim(args);
  std::string dir;
  if (args.empty() || (args.size() == 2 && args[1] == ':')) {
    // GetCurrentDir takes 0 for the current drive and counts from 1 for A, so "C:" gives 3.
    uint8_t drive = args.empty() ? 0 : uint8_t((UpperAscii(args)[0]) - 'A' + 1);
    if (GetCurrentDir(drive, dir) != kDosOk) {
      session.out("Invalid drive specification\r\n");
      return;
    }
    session.out(dir + "\r\n");
    return;
  }
  if (ChangeDir(args) != kDosOk) session.out("Invalid directory\r\n");
}

void Echo(Session& session, std::string_view args, bool dot) {
  // After ECHO. the text is printed as it stands: an empty one gives a blank line, and ECHO.OFF
  // prints OFF instead of switching.
  if (dot) {
    session.out(std::string(args) + "\r\n");
    return;
  }
  std::string_view text = TrimLeft(args);
  // The trimmed copy serves only to recognize ON, OFF or nothing; the text printed keeps its case
  // and trailing blanks.
  std::string word = UpperAscii(Trim(text));
  if (word.empty()) session.out(session.echo ? "ECHO is on\r\n" : "ECHO is off\r\n");
  else if (word == "OFF") session.echo = false;
  else if (word == "ON") session.echo = true;
  else session.out(std::string(text) + "\r\n");
}

void Set(Session& session, std::string_view args) {
  args = TrimLeft(args);
  if (args.empty()) {
    for (const auto& var : ReadEnvironment().vars) session.out(var + "\r\n");
    return;
  }
  size_t eq = args.find('=');
  if (eq == std::string_view::npos) {
    session.out("Syntax error\r\n");
    return;
  }
  // Split at the first equals sign, so SET A=B=C gives A the value B=C. Blanks are trimmed from
  // the name but kept in the value, and an empty value removes the variable.
  if (!SetVariable(Trim(args.substr(0, eq)), args.substr(eq + 1))) session.out("Out of environment space\r\n");
}

void Type(Session& session, std::string_view args) {
  std::string name(Trim(args));
  if (name.empty()) {
    session.out("Required parameter missing\r\n");
    return;
  }
  uint16_t handle = 0;
  if (OpenFile(name, kOpenRead, handle) != kDosOk) {
    session.out("File not found - " + UpperAscii(name) + "\r\n");
    return;
  }
  char buffer[4096];
  uint32_t done = 0;
  // A read error ends the loop just as the end of the file does, and the handle is closed below in
  // both cases.
  while (ReadFile(handle, buffer, sizeof buffer, done) == kDosOk && done > 0) {
    std::string_view chunk(buffer, done);
    // TYPE stops at the end-of-file mark, as DOS's text files end there.
    size_t eof = chunk.find('\x1A');
    session.out(chunk.substr(0, eof));
    if (eof != std::string_view::npos) break;
  }
  CloseFile(handle);
}

// IF [NOT] ERRORLEVEL n | EXIST name | a==b  command
void If(Session& session, std::string_view args) {
  // Takes the next word off the front of `rest`, which is left at the blank after it; at the end
  // of the line the word is empty.
  auto word = [](std::string_view& rest) {
    rest = TrimLeft(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view w = rest.substr(0, end);
    rest.remove_prefix(end);
    return w;
  };
  std::string_view rest = args;
  std::string_view first = word(rest);
  bool negate = UpperAscii(first) == "NOT";
  if (negate) first = word(rest);
  bool holds = false;
  std::string key = UpperAscii(first);
  if (key == "ERRORLEVEL") {
    std::string n(word(rest));
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) {
      session.out("Syntax error\r\n");
      return;
    }
    // Holds for the given number and anything above it, so 2 matches an error level of 3. Five
    // digits at most are converted, which keeps stoul from throwing on a long number.
    holds = session.errorLevel >= std::stoul(n.substr(0, 5));
  } else if (key == "EXIST") {
    uint8_t attr = 0;
    holds = GetFileAttr(word(rest), attr) == kDosOk;
  } else {
    // Both sides must be in one word: A==B is compared, while A == B with blanks is a syntax
    // error. Case counts here, unlike in the keywords.
    size_t eq = first.find("==");
    if (eq == std::string_view::npos) {
      session.out("Syntax error\r\n");
      return;
    }
    holds = first.substr(0, eq) == first.substr(eq + 2);
  }
  if (holds != negate) RunLine(session, TrimLeft(rest));
}

void Pause(Session& session) {
  session.out("Press any key to continue . . .");
  ReadKey();
  session.out("\r\n");
}

void Ver(Session& session) {
  char text[64];
  std::snprintf(text, sizeof text, "\r\nDOS Version %u.%02u\r\n\r\n", Machine().dosMajor, Machine().dosMinor);
  session.out(text);
}

// The internal commands; the longer name of a pair comes after the shorter
// only where it cannot be taken for it (CHDIR is not CD followed by HDIR).
constexpr std::string_view kNames[] = {"CHDIR", "CD",  "SET", "ECHO",  "EXIT", "DIR",
                                       "TYPE",  "VER", "IF",  "PAUSE", "REM"};

}  // namespace

// Expects the name in upper case already, since the table is compared exactly.
bool IsBuiltinName(std::string_view upperName) {
  return std::find(std::begin(kNames), std::end(kNames), upperName) != std::end(kNames) ||
         (upperName.size() == 2 && upperName[1] == ':');
}

bool SetVariable(std::string_view rawName, std::string_view value) {
  std::string name = UpperAscii(rawName);
  // A NUL in the name would end the string early in the environment block, where NULs separate the
  // variables.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  DosEnvironment env = ReadEnvironment();
  auto same = std::find_if(env.vars.begin(), env.vars.end(),
                           [&](const std::string& v) { return UpperAscii(v.substr(0, v.find('='))) == name; });
  if (value.empty()) {
    if (same != env.vars.end()) env.vars.erase(same);
  } else if (same != env.vars.end()) {
    *same = name + "=" + std::string(value);
  } else {
    env.vars.push_back(name + "=" + std::string(value));
  }
  uint32_t needed = 1 + 2 + uint32_t(env.programName.size()) + 1;
  for (const auto& v : env.vars) needed += uint32_t(v.size()) + 1;
  uint16_t seg = EnvironmentSeg();
  uint16_t largest = 0;
  uint16_t paras = uint16_t((needed + 15) / 16);
  // The paragraph before the block is its memory control block, with the size in paragraphs at
  // offset 3. The block is only ever grown here, and when that fails the old environment has not
  // been touched.
  if (paras > PeekW(uint16_t(seg - 1), 3) && DosResizeBlock(seg, paras, largest) != kDosOk) {
    DosError();
    return false;
  }
  // The size is read again because the resize may have changed it.
  return WriteEnvironment(seg, uint32_t(PeekW(uint16_t(seg - 1), 3)) * 16, env) == needed;
}

// Returns true when the line was handled, even if only with an error message, and false when no
// name in the table fits.
bool RunBuiltin(Session& session, std::string_view line) {
  std::string upper = UpperAscii(line);
  // A drive change: "D:" alone.
  if (upper.size() == 2 && upper[1] == ':' && upper[0] >= 'A' && upper[0] <= 'Z') {
    uint8_t drive = uint8_t(upper[0] - 'A');
    SetCurrentDrive(drive);
    // Drives count from 0 here. Asking which drive is current afterwards shows whether the change
    // took effect.
    if (GetCurrentDrive() != drive) session.out("Invalid drive specification\r\n");
    return true;
  }
  for (std::string_view name : kNames) {
    if (upper.compare(0, name.size(), name) != 0) continue;
    char next = upper.size() > name.size() ? upper[name.size()] : ' ';
    bool dot = next == '.';
    // A name must be followed by a separator or the end of the line: CDROM is not CD, while CD\DOS
    // and CD.. are.
    if (next != ' ' && next != '\t' && next != '.' && next != '\\' && next != '/' && next != ';' && next != ',')
      continue;
    // Cut from the line as typed, so arguments keep their case; the separator stays in front, and
    // only ECHO drops its dot.
    std::string_view args = line.substr(name.size());
    if (name == "CD" || name == "CHDIR") Cd(session, args);
    else if (name == "ECHO") Echo(session, dot ? args.substr(1) : args, dot);
    else if (name == "SET") Set(session, args);
    else if (name == "EXIT") session.exitRequested = true;
    else if (name == "DIR") DirCommand(args, session.out);
    else if (name == "TYPE") Type(session, args);
    else if (name == "VER") Ver(session);
    else if (name == "IF") If(session, args);
    else if (name == "PAUSE") Pause(session);
    return true;  // REM
  }
  return false;
}

}  // namespace pc::command
