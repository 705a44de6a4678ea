/*
 * Runs command lines and batch files against one Session, which carries the echo state, the exit
 * request and the last exit code from line to line. RunLine tries the internal commands, then
 * looks the word up with FindProgram and hands it to Exec or, for a BAT file, to RunBatch.
 * RunBatch expands each line, handles SHIFT, GOTO and CALL itself and passes the rest to RunLine,
 * so the two call each other. Because they share the Session, EXIT in a nested batch file ends its
 * callers as well.
 */
#include "programs/command/interpreter.h"

#include <fstream>

#include "pc/dos/attr.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"
#include "pc/machine/ascii_case.h"
#include "pc/program/environment.h"
#include "pc/program/exec.h"
#include "programs/command/builtins.h"
#include "programs/command/output.h"
#include "programs/command/prompt.h"

namespace pc::command {

// Command words and DOS names compare in upper case, ASCII letters only.

namespace {

constexpr size_t kMaxBatchLine = 127;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsFile(const std::string& name) {
  uint8_t attr = 0;
  return GetFileAttr(name, attr) == kDosOk && !FileAttr(attr).Directory() && !FileAttr(attr).Volume();
}

// "C:" is left alone: a backslash would turn the drive's current directory into its root.
std::string AddBackslash(std::string path) {
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path += '\\';
  return path;
}

// `dir` is put straight before the name, so it must be empty or already end in a separator or
// colon.
std::string FindIn(const std::string& dir, const std::string& base, bool hasExt) {
  if (hasExt) return IsFile(dir + base) ? dir + base : std::string();
  for (const char* ext : {".COM", ".EXE", ".BAT"})
    if (IsFile(dir + base + ext)) return dir + base + ext;
  return {};
}

// %0..%9, %% and %NAME% in a batch line.
std::string Expand(std::string_view line, std::string_view name, const std::vector<std::string>& args, size_t shift) {
  // Missing arguments become nothing, and a '%' with no partner is copied with all that follows
  // it. After one SHIFT, %1 has n = 2 and reads args[1], while %0 has n = 1 and reads args[0].
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      size_t n = size_t(next - '0') + shift;
      if (n == 0) out += name;
      else if (n - 1 < args.size()) out += args[n - 1];
      ++i;
    } else {
      size_t close = line.find('%', i + 1);
      if (close == std::string_view::npos) {
        out += line.substr(i);
        break;
      }
      out += GetEnv(line.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  return out;
}

}  // namespace

std::string ExecErrorText(uint16_t error) {
  switch (error) {
    case kNotEnoughMemory: return "Program too big to fit in memory";
    case kAccessDenied: return "Access denied";
    case 11: return "Error in EXE file";
    default: return "Bad command or file name";
  }
}

std::string FindProgram(std::string_view word) {
  std::string name = UpperAscii(word);
  size_t cut = name.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  std::string base = name.substr(dir.size());
  if (base.empty()) return {};
  size_t dot = base.find('.');
  bool hasExt = dot != std::string::npos;
  if (hasExt) {
    // A name with another extension is turned away even if the file exists: README.TXT ends here.
    std::string ext = base.substr(dot + 1);
    if (ext != "COM" && ext != "EXE" && ext != "BAT") return {};
  }
  std::string found = FindIn(dir, base, hasExt);
  // PATH serves bare names only; a word that names a directory or drive is looked for there and
  // nowhere else.
  if (!found.empty() || !dir.empty()) return found;
  std::string path = GetEnv("PATH");
  size_t start = 0;
  while (start < path.size()) {
    size_t semi = path.find(';', start);
    if (semi == std::string::npos) semi = path.size();
    std::string entry = path.substr(start, semi - start);
    start = semi + 1;
    if (entry.empty()) continue;
    found = FindIn(AddBackslash(entry), base, hasExt);
    if (!found.empty()) return found;
  }
  return {};
}

void RunLine(Session& session, std::string_view line) {
  size_t at = 0;
  while (at < line.size() && (IsBlank(line[at]) || line[at] == '@')) ++at;
  line = line.substr(at);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return;
  if (RunBuiltin(session, line)) return;

  // The word also ends at a slash, so "TOOL/X" is TOOL with the tail "/X". A tail after a blank
  // keeps that blank.
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != '/') ++end;
  std::string word(line.substr(0, end));
  std::string_view tail = line.substr(end);
  std::string program = FindProgram(word);
  if (program.empty()) {
    session.out("Bad command or file name\r\n");
    return;
  }
  if (program.size() > 4 && program.substr(program.size() - 4) == ".BAT") {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < tail.size()) {
      while (i < tail.size() && IsBlank(tail[i])) ++i;
      size_t s = i;
      while (i < tail.size() && !IsBlank(tail[i])) ++i;
      if (i > s) args.emplace_back(tail.substr(s, i - s));
    }
    RunBatch(session, program, word, args);
    return;
  }
  // When Exec fails, errorLevel keeps the code of the last program that ran.
  uint16_t error = Exec(program, tail);
  if (error != 0) {
    session.out(ExecErrorText(error) + "\r\n");
    return;
  }
  session.errorLevel = uint8_t(DosExitCode());
}

void RunBatch(Session& session, const std::string& dosName, std::string_view name,
              const std::vector<std::string>& args) {
  std::string host;
  uint16_t error = 0;
  // All lines are read before the first one runs, so GOTO can jump by index and changes to the
  // file meanwhile have no effect.
  std::vector<std::string> lines;
  if (DosToHost(dosName, host, error)) {
    std::ifstream in(host, std::ios::binary);
    std::string text;
    // A batch file ends at its first Ctrl+Z, as DOS reads it.
    std::getline(in, text, '\x1A');
    size_t start = 0;
    // Text ending in a newline gives one more, empty line, which the loop below skips.
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      std::string one = text.substr(start, nl - start);
      if (!one.empty() && one.back() == '\r') one.pop_back();
      if (one.size() > kMaxBatchLine) one.resize(kMaxBatchLine);
      lines.push_back(one);
      start = nl + 1;
    }
  } else {
    session.out("Batch file missing\r\n");
    return;
  }
  size_t shift = 0;
  for (size_t i = 0; i < lines.size() && !session.exitRequested; ++i) {
    std::string raw = lines[i];
    size_t lead = raw.find_first_not_of(" \t");
    if (lead == std::string::npos || raw[lead] == ':') continue;  // blank, or a label
    bool quiet = raw[lead] == '@';
    std::string expanded = Expand(raw, name, args, shift);
    if (session.echo && !quiet) session.out(RenderPrompt(GetEnv("PROMPT")) + expanded + "\r\n");
    // Despite its name, `word` holds the whole line in upper case, without leading blanks and '@'.
    // A line such as "%1" may expand to nothing; substr then gets the size, since npos would make
    // it throw.
    std::string word = UpperAscii(expanded.substr(expanded.find_first_not_of(" \t@") == std::string::npos
                                                      ? expanded.size()
                                                      : expanded.find_first_not_of(" \t@")));
    if (word == "SHIFT" || word.rfind("SHIFT ", 0) == 0) {
      ++shift;
      continue;
    }
    if (word.rfind("GOTO", 0) == 0 && (word.size() == 4 || IsBlank(word[4]))) {
      std::string label = word.substr(4);
      label.erase(0, label.find_first_not_of(" \t:"));
      label = label.substr(0, label.find_first_of(" \t"));
      size_t target = lines.size();
      for (size_t j = 0; j < lines.size(); ++j) {
        std::string l = UpperAscii(lines[j]);
        size_t s = l.find_first_not_of(" \t");
        // The label must match as a whole word: "GOTO SKIP" finds ":skip" and ":skip note" but not
        // ":skipped". The search starts at the top of the file, so the first match wins.
        if (s != std::string::npos && l[s] == ':' && l.substr(s + 1, label.size()) == label &&
            (l.size() == s + 1 + label.size() || IsBlank(l[s + 1 + label.size()]))) {
          target = j;
          break;
        }
      }
      if (target == lines.size()) {
        session.out("Label not found\r\n");
        return;
      }
      // The loop's ++i then moves on to the line after the label.
      i = target;
      continue;
    }
    if (word.rfind("CALL ", 0) == 0) {
      // The 5 is the length of "CALL ". The text comes from `expanded` so that arguments keep
      // their case, and control returns here when the called file ends.
      RunLine(session, expanded.substr(expanded.find_first_not_of(" \t@") + 5));
      continue;
    }
    // Another batch file named without CALL takes this one's place.
    std::string first = word.substr(0, word.find_first_of(" \t/"));
    // Looked up before the line runs, since the run may change the current directory or PATH and
    // the same word might then lead elsewhere.
    std::string program = IsBuiltinName(first) ? std::string() : FindProgram(first);
    RunLine(session, expanded);
    if (program.size() > 4 && program.substr(program.size() - 4) == ".BAT") return;
  }
}

}  // namespace pc::command
