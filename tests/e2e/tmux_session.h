// End-to-end runs: a program of the distribution in a real terminal (a tmux
// pane of its own server), typed at and clicked, its screen read back with
// the colours the terminal shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// One cell as the terminal shows it. Colours are the terminal's: 0..15 for
// the 16 ANSI colours (8..15 bright), 16..255 indexed, 0x1000000 | RGB for
// true colour, -1 the default.
struct TermCell {
  std::string glyph = " ";
  int fg = -1, bg = -1;
  bool bold = false, underline = false, blink = false, reverse = false;
};

// The screen of a capture with its escape sequences, parsed.
struct TermScreen {
  std::vector<std::vector<TermCell>> rows;
  std::string Row(int row) const;              // 1-based, glyphs only
  const TermCell& At(int row, int col) const;  // 1-based
};
TermScreen ParseCapture(std::string_view captured);

struct SessionSetup {
  std::string program;  // host path of the program
  std::vector<std::string> args;
  std::vector<std::string> environment;  // NAME=value for the program (DOSDRIVES, LANG, ...); LANG=C.UTF-8 unless given
  std::string workDir;                   // empty: the current directory
  int rows = 25, cols = 80;
  std::string term = "tmux-256color";
};

class TmuxSession {
 public:
  explicit TmuxSession(const SessionSetup& setup);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  void Type(std::string_view text);         // literal characters
  void Keys(std::string_view tmuxKeyName);  // "Enter", "Escape", "C-Left", "F5", ...
  void Bytes(std::string_view bytes);       // raw bytes as the terminal would send them
  // A click with the left (0), middle (1) or right (2) button on a 1-based cell,
  // as the terminal reports it in SGR mouse mode.
  void Click(int row, int col, int button = 0);

  // The pane now: plain text, or with its escape sequences.
  std::string Text() const;
  std::string Capture() const;
  TermScreen Screen() const;

  // Polls until `text` is on the screen; false after `timeoutMs`.
  bool WaitForText(std::string_view text, int timeoutMs = 10000) const;
  // Polls until the program has ended; its exit status, or -1 on timeout.
  int WaitForExit(int timeoutMs = 10000) const;

 private:
  std::string Tmux(std::vector<std::string> args, int* status = nullptr) const;
  std::string dir_;
  std::string socket_;
  std::string config_;
  bool started_ = false;
};

}  // namespace testkit
