/*
 * Drives a program in a tmux pane by running one tmux command per action, and turns a captured
 * pane into cells with colours. The constructor starts a server on a socket of its own; later
 * calls reach it through Tmux, which names that socket and waits for the command to end. The
 * program's output is seen by polling: WaitForText and WaitForExit take a new capture each round
 * until a match or the deadline. Screen hands a capture to ParseCapture, which walks it with one
 * pen that ApplySgr changes and copies into each cell.
 */
#include "tests/e2e/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/kit/child_process.h"
#include "tests/kit/temp_dir.h"

namespace testkit {
namespace {

std::string Run(const std::vector<std::string>& args, int* status) {
  ChildResult run = RunChild({.argv = args});
  if (status) *status = run.exitCode;
  return run.out;
}

// After sh -c the first argument is $0, so the program is "$0" and its arguments are "$@".
// WaitForExit searches for the printed text, so the two must change together.
constexpr const char* kKeepPane = "\"$0\" \"$@\"; s=$?; printf '\\n[e2e exit %d]' \"$s\"; exec sleep 600";

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Pre: s[i] is ESC and s[i+1] is '['; applies an SGR to `pen`.
void ApplySgr(std::string_view params, TermCell& pen) {
  std::vector<int> p;
  int n = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';' || c == ':') {
      // A parameter left out counts as 0: "1;;4" gives 1, 0, 4, and an empty string gives a single
      // 0, the reset.
      p.push_back(any ? n : 0);
      n = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
    }
  }
  p.push_back(any ? n : 0);
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) {
      std::string glyph = pen.glyph;
      pen = TermCell{};
      pen.glyph = glyph;
    } else if (v == 1) pen.bold = true;
    else if (v == 4) pen.underline = true;
    else if (v == 5) pen.blink = true;
    else if (v == 7) pen.reverse = true;
    else if (v == 22) pen.bold = false;
    else if (v == 24) pen.underline = false;
    else if (v == 25) pen.blink = false;
    else if (v == 27) pen.reverse = false;
    else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v == 39) pen.fg = -1;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v == 49) pen.bg = -1;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      // Steps over the colour's own numbers: in 38;5;196 the 5 would otherwise be taken for blink.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (v == 38 ? pen.fg : pen.bg) = 0x1000000 | p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
      // 38;2;255;128;0 gives 0x1FF8000; the bit above the RGB value keeps true colours apart from
      // the indexes 0 to 255.
      i += 4;
    }
  }
}

}  // namespace

TermScreen ParseCapture(std::string_view s) {
  TermScreen screen;
  screen.rows.emplace_back();
  // Declared outside the loop, so colours and attributes carry over a line end until a sequence
  // changes them.
  TermCell pen;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c == '\n') {
      screen.rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      // Sequences with another final byte are skipped. One that the capture cuts short leaves j at
      // the end, which ends the loop.
      if (j < s.size() && s[j] == 'm') ApplySgr(s.substr(i + 2, j - i - 2), pen);
      i = j + 1;
      continue;
    }
    // The lead byte gives the length in UTF-8, so one code point fills one cell: E2 94 80 is a
    // single glyph.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    TermCell cell = pen;
    cell.glyph = std::string(s.substr(i, len));
    screen.rows.back().push_back(cell);
    i += len;
  }
  // A line feed at the end of the capture has opened one more row, which is not part of the
  // screen.
  if (!screen.rows.empty() && screen.rows.back().empty()) screen.rows.pop_back();
  return screen;
}

std::string TermScreen::Row(int row) const {
  std::string text;
  if (row < 1 || row > int(rows.size())) return text;
  for (const auto& cell : rows[size_t(row - 1)]) text += cell.glyph;
  return text;
}

const TermCell& TermScreen::At(int row, int col) const {
  // Static, because the reference returned for a cell off the screen must outlive the call.
  static const TermCell kNone;
  if (row < 1 || row > int(rows.size())) return kNone;
  const auto& r = rows[size_t(row - 1)];
  return col >= 1 && col <= int(r.size()) ? r[size_t(col - 1)] : kNone;
}

TmuxSession::TmuxSession(const SessionSetup& setup) {
  // The server's socket and its configuration lie in a folder of the
  // session's own, which goes with the session: no socket is left behind.
  dir_ = MakeTempDir("kvn-tmux");
  socket_ = dir_ + "/socket";
  config_ = dir_ + "/tmux.conf";
  {
    std::ofstream conf(config_);
    conf << "set -g default-terminal " << setup.term << "\n"
         << "set -g status off\n";
  }
  std::vector<std::string> args = {"tmux",
                                   "-S",
                                   socket_,
                                   "-f",
                                   config_,
                                   "new-session",
                                   "-d",
                                   "-x",
                                   std::to_string(setup.cols),
                                   "-y",
                                   std::to_string(setup.rows),
                                   "-s",
                                   "e2e"};
  if (!setup.workDir.empty()) {
    args.push_back("-c");
    args.push_back(setup.workDir);
  }
  // The program draws in the locale's character set: a UTF-8 one unless
  // the test names another (a later LANG= wins).
  // env takes its -u options before any NAME=value.
  args.insert(args.end(), {"env", "-u", "LC_ALL", "-u", "LC_CTYPE"});
  // `environment` may also hold "-u" followed by a name. This pass moves those pairs forward and
  // the next one skips them: {"A=1", "-u", "B"} becomes -u B LANG=C.UTF-8 A=1.
  for (size_t i = 0; i + 1 < setup.environment.size(); ++i) {
    if (setup.environment[i] != "-u") continue;
    args.push_back("-u");
    args.push_back(setup.environment[++i]);
  }
  args.push_back("LANG=C.UTF-8");
  for (size_t i = 0; i < setup.environment.size(); ++i) {
    if (setup.environment[i] == "-u") {
      ++i;
      continue;
    }
    args.push_back(setup.environment[i]);
  }
  // tmux loses what a program writes just before it ends when the pane dies
  // with it, so a shell keeps the pane alive and notes the exit status; a
  // session a crashed test leaves behind goes away by itself after a while.
  args.insert(args.end(), {"sh", "-c", kKeepPane});
  args.push_back(setup.program);
  for (const auto& a : setup.args) args.push_back(a);
  int status = -1;
  Run(args, &status);
  // With -d tmux returns once the session exists, so this tells nothing of the program itself; if
  // it cannot be run, the shell's status shows up in the pane.
  started_ = status == 0;
}

TmuxSession::~TmuxSession() {
  // The server goes first, as its socket lies in the folder removed next.
  Tmux({"kill-server"});
  RemoveTempDir(dir_);
}

std::string TmuxSession::Tmux(std::vector<std::string> args, int* status) const {
  // The socket option belongs to tmux itself and must stand before the command's name.
  args.insert(args.begin(), {"tmux", "-S", socket_});
  return Run(args, status);
}

// With -l the text is not looked up as a key name: "Enter" arrives as five letters.
void TmuxSession::Type(std::string_view text) { Tmux({"send-keys", "-t", "e2e", "-l", std::string(text)}); }

void TmuxSession::Keys(std::string_view name) { Tmux({"send-keys", "-t", "e2e", std::string(name)}); }

void TmuxSession::Bytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
  char hex[4];
  // Unsigned, so that a byte such as E2 prints as "e2" and not sign-extended.
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.push_back(hex);
  }
  Tmux(args);
}

void TmuxSession::Click(int row, int col, int button) {
  // SGR reports give the column before the row: a left click on row 2, column 5 sends 0;5;2, with
  // M for the press and m for the release.
  std::string at = std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row);
  Bytes("\x1b[<" + at + "M\x1b[<" + at + "m");
}

std::string TmuxSession::Text() const { return Tmux({"capture-pane", "-p", "-t", "e2e"}); }

// -e keeps the escape sequences and -N the spaces at the ends of lines, so coloured blanks become
// cells too.
std::string TmuxSession::Capture() const { return Tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}); }

TermScreen TmuxSession::Screen() const { return ParseCapture(Capture()); }

bool TmuxSession::WaitForText(std::string_view text, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The text must stand within one row, since rows are parted by line feeds.
  while (Text().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pause();
  }
  return true;
}

int TmuxSession::WaitForExit(int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::string text = Text();
    size_t at = text.rfind("[e2e exit ");
    // 10 is the length of "[e2e exit "; atoi stops at the closing bracket. rfind takes the last
    // match on the screen.
    if (at != std::string::npos) return std::atoi(text.c_str() + at + 10);
    if (std::chrono::steady_clock::now() > deadline) return -1;
    Pause();
  }
}

}  // namespace testkit
