/*
 * Boots a PC in a forked child and judges its terminal console from outside: by the bytes it
 * writes, the modes the terminal is in and the status the child ends with. The child runs a body
 * of PC calls while the parent types, resizes and waits at the master side of a pseudo-terminal;
 * one test uses two pipes instead. After the fork the two share no memory, so what the child finds
 * out goes back as text or as an exit code. A wait looks only past the last match, so the order of
 * the waits is part of the check.
 */
#include "pc/console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/dos/files.h"
#include "pc/internal/console/streams.h"
#include "pc/mouse/mouse.h"
#include "pc/program/exec.h"
#include "pc/video/video.h"

namespace pc {
namespace {

// A child process on a pseudo-terminal (80x25 unless given) running a PC on
// the real terminal console, in a UTF-8 locale; the test plays the
// terminal's user.
class PtyChild {
 public:
  // `before` runs in the child before the PC boots (and may name another
  // locale).
  PtyChild(const char* term, std::function<void()> body, std::function<void()> before = {}, int rows = 25,
           int cols = 80) {
    struct winsize ws {};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(cols);
    // Returns in both processes: the child has the terminal's slave side as descriptors 0, 1 and
    // 2, the parent keeps the master. The size is set before the child can ask for it.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      // LC_ALL and LC_CTYPE outrank LANG, so both must go for LANG to decide the character set,
      // here or in `before`.
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      setenv("LANG", "C.UTF-8", 1);
      // Runs ahead of MakeTerminalConsole and Boot, so a closed descriptor, a blocked signal or
      // another LANG is already in place when they look.
      if (before) before();
      if (term) setenv("TERM", term, 1);
      unsetenv("COLORTERM");
      BootOptions options;
      std::string dir = std::filesystem::temp_directory_path().string();
      options.machine.drives = {{.letter = 'C', .hostDir = dir}};
      options.console = MakeTerminalConsole();
      options.hostCwd = dir;
      options.hostEnvironment = {"PATH="};
      options.programPath = dir + "/TEST.EXE";
      std::string error;
      if (!Boot(std::move(options), error)) {
        std::fprintf(stderr, "boot: %s\n", error.c_str());
        // The child is a copy of the test process: exit would also run the exit handlers and flush
        // the stdio buffers copied from it. As _exit flushes nothing, bodies that use printf call
        // fflush themselves.
        _exit(3);
      }
      body();
      // Has to come before _exit, which runs no atexit handler: the terminal would otherwise stay
      // in the PC's modes.
      Shutdown();
      _exit(0);
    }
  }
  // A failed ASSERT leaves the test early with the child still running. SIGKILL cannot be caught,
  // unlike the signals the console handles, so the waitpid after it ends.
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until `text` has arrived (a bounded wait: the test fails, it
  // does not hang, when the child never writes it).
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text, seen_) == std::string::npos) {
      // ReadSome is false both when nothing has come yet and when the read fails, so only the
      // clock may end the wait.
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
      }
    }
    // The next wait starts behind this match. Waiting twice for "PARENT" therefore needs the child
    // to draw it twice.
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  // ASSERT_EQ returns from Send only; the test that called it goes on, marked as failed.
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Resize(int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(cols);
    // Setting the size on the master changes it for the child's side too, and the kernel sends
    // SIGWINCH to the terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Waits for the child to end, reading what it still writes.
  int Status() {
    int status = 0;
    // A terminal whose other side has closed answers at once: the wait is
    // bounded by time, not by the number of looks.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reading goes on during the wait because a child that fills the terminal's buffer would block
    // in its write and never end.
    while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      if (!ReadSome(10)) usleep(2000);
    reaped_ = true;
    // Bytes written just before the end may still be in the terminal, such as those a signal
    // handler sends; the tests search them in Output afterwards.
    while (ReadSome(0)) {
    }
    return status;
  }
  // Asked of the master, Linux answers with the modes of the child's side, so they can be checked
  // even after the child has ended.
  struct termios Termios() const {
    struct termios t {};
    tcgetattr(master_, &t);
    return t;
  }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  // Only ever appended to, so a position found in it earlier stays right as more arrives.
  std::string output_;
  size_t seen_ = 0;
};

// A cell is two bytes, the character and then its attribute, 80 cells to a row: row 2, column 10
// is cell 170, bytes 340 and 341. The text is in the PC's character set, not UTF-8, and nothing
// checks that it fits on the screen.
void Put(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    ScreenCells()[(row * 80 + col + int(i)) * 2] = uint8_t(text[i]);
    ScreenCells()[(row * 80 + col + int(i)) * 2 + 1] = attr;
  }
}

// Goes through the PC's own standard output, not printf, so the console translates the characters
// and knows of the line.
void Say(std::string_view text) {
  internal::WriteStdStream(1, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(TerminalConsole, DrawsTheScreenTakesKeysAndMouseAndRepeatsThePartingLine) {
  PtyChild child("xterm-256color", [] {
    SetVideoMode(3);
    // Attribute 1E is yellow (E) on blue (1), which the parent expects as 93;44; C9 and CD are the
    // double-line corner and bar it expects as ╔═.
    Put(2, 10, "HELLO\xC9\xCD", 0x1E);
    int row = -1, col = -1;
    uint16_t key = 0;
    while (!key) {
      WaitForInput(-1);
      MouseEvent e;
      // Mouse events are emptied before the key is looked at, so a click sent ahead of the key is
      // recorded before the loop ends.
      while (MouseNextEvent(e))
        if (e.kind == MouseEvent::Press) row = e.row, col = e.col;
      uint16_t code;
      // PeekKey first: after a mouse event alone ReadKey would sit waiting for a key.
      if (PeekKey(code)) key = ReadKey();
    }
    char line[64];
    std::snprintf(line, sizeof line, "MOUSE %d,%d KEY %04X\r\n", row, col, key);
    Say(line);
  });
  ASSERT_TRUE(child.WaitFor("\x1b[?1049h")) << child.Output();
  ASSERT_TRUE(child.WaitFor("\x1b[93;44mHELLO╔═")) << child.Output();
  EXPECT_NE(child.Output().find("\x1b[?1006h"), std::string::npos) << "mouse reporting asked for";
  struct termios raw = child.Termios();
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  // These reports give the column first and count from 1, so 5;3 is row 2, column 4 for the PC.
  // The final M is the press, m the release.
  child.Send("\x1b[<0;5;3M\x1b[<0;5;3m");
  child.Send("\x1b[1;5D");
  // Matching the switch to the normal screen first means the MOUSE line must come after it; a copy
  // shown only on the alternate screen would have vanished with that.
  ASSERT_TRUE(child.WaitFor("\x1b[?1049l")) << child.Output();
  ASSERT_TRUE(child.WaitFor("MOUSE 2,4 KEY 7300")) << child.Output();
  int status = child.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct termios cooked = child.Termios();
  EXPECT_TRUE(cooked.c_lflag & ICANON);
  EXPECT_TRUE(cooked.c_lflag & ECHO);
}

TEST(TerminalConsole, HandsTheTerminalToAChildInItsNormalStateAndRedrawsAfter) {
  PtyChild child("xterm", [] {
    SetVideoMode(3);
    Put(5, 5, "PARENT", 0x1F);
    // The key is the parent's cue: it is sent once PARENT has been seen, so the screen is surely
    // drawn before it is suspended.
    ReadKey();
    internal::SuspendConsole();
    struct termios t {};
    tcgetattr(0, &t);
    std::printf("CHILD RUNS %s\n", (t.c_lflag & ICANON) && (t.c_lflag & ECHO) ? "COOKED" : "RAW");
    // Must be flushed before the console resumes, or the text could land on the PC's screen
    // instead of the normal one.
    std::fflush(stdout);
    internal::ResumeConsole();
    ReadKey();
  });
  ASSERT_TRUE(child.WaitFor("PARENT")) << child.Output();
  child.Send("x");
  ASSERT_TRUE(child.WaitFor("\x1b[?1049l")) << child.Output();
  ASSERT_TRUE(child.WaitFor("CHILD RUNS COOKED")) << child.Output();
  ASSERT_TRUE(child.WaitFor("\x1b[?1049h")) << child.Output();
  // The body puts PARENT into the cells once, so a second arrival can only come from a redraw.
  ASSERT_TRUE(child.WaitFor("PARENT")) << "a full redraw after the child";
  child.Send("x");
  EXPECT_TRUE(WIFEXITED(child.Status()));
}

TEST(TerminalConsole, ALentTerminalShowsLinesBelowTheChildAndReadsKeysThere) {
  PtyChild child("xterm", [] {
    SetVideoMode(3);
    Put(5, 5, "PARENT", 0x1F);
    ReadKey();
    // Lent before the suspend, so that ResumeConsole brings back the raw modes but not yet the
    // PC's screen; that returns after ReturnTerminal.
    LendTerminal();
    internal::SuspendConsole();
    std::printf("CHILD OUTPUT\n");
    std::fflush(stdout);
    internal::ResumeConsole();
    struct termios t {};
    tcgetattr(0, &t);
    std::string line = std::string("PRESS KEY ") + ((t.c_lflag & ICANON) ? "COOKED" : "RAW") + "\r\n";
    uint32_t done = 0;
    WriteFile(1, line.data(), uint32_t(line.size()), done);
    uint16_t key = ReadKey();
    ReturnTerminal();
    char got[16];
    std::snprintf(got, sizeof got, "GOT %04X", key);
    Put(6, 5, got, 0x1F);
    ReadKey();
  });
  ASSERT_TRUE(child.WaitFor("PARENT")) << child.Output();
  child.Send("x");
  ASSERT_TRUE(child.WaitFor("PRESS KEY RAW")) << child.Output();
  const std::string& out = child.Output();
  // Searched from the start of the output, as the waits have already passed these places; the
  // positions are then compared to prove the order.
  size_t left = out.find("\x1b[?1049l"), shown = out.find("CHILD OUTPUT"), press = out.find("PRESS KEY RAW");
  ASSERT_NE(left, std::string::npos) << out;
  EXPECT_LT(left, shown) << "the child writes on the normal screen";
  EXPECT_LT(shown, press) << "the line comes below the child's output";
  EXPECT_EQ(out.find("\x1b[?1049h", left), std::string::npos) << "the PC's screen is not back yet";
  child.Send("y");
  // 1579 is the Y key's scan code 15 with the ASCII code 79 of a small y.
  ASSERT_TRUE(child.WaitFor("GOT 1579")) << child.Output();
  EXPECT_NE(child.Output().find("\x1b[?1049h", press), std::string::npos);
  EXPECT_NE(child.Output().find("PARENT", press), std::string::npos) << "a full redraw afterwards";
  child.Send("x");
  EXPECT_TRUE(WIFEXITED(child.Status()));
}

TEST(TerminalConsole, GivesTheTerminalBackOnFatalSignals) {
  for (int sig : {SIGTERM, SIGSEGV, SIGINT, SIGABRT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGHUP, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    PtyChild child("xterm", [sig] {
      SetVideoMode(3);
      Put(0, 0, "READY", 0x07);
      ReadKey();
      // The handler gives the terminal back, sets the default action and raises the signal again,
      // so the body ends here without Shutdown and the parent sees death by the same signal.
      raise(sig);
    });
    ASSERT_TRUE(child.WaitFor("READY")) << child.Output();
    // Shows that the modes really were changed; without it the check for normal modes at the end
    // could pass on a terminal never touched.
    EXPECT_FALSE(child.Termios().c_lflag & ICANON);
    child.Send("x");
    int status = child.Status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    // Searching from READY on keeps sequences sent during startup from counting as the restore.
    size_t ready = child.Output().find("READY");
    EXPECT_NE(child.Output().find("\x1b[?1049l", ready), std::string::npos) << "the alternate screen is left";
    EXPECT_NE(child.Output().find("\x1b[?1000l", ready), std::string::npos) << "mouse reporting ends";
    struct termios t = child.Termios();
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);
  }
}

TEST(TerminalConsole, AClosedStandardInputEndsAtOnceAndEveryWaitGetsEsc) {
  PtyChild child(
      "xterm",
      [] {
        SetVideoMode(3);
        // With no input to read, each wait is answered with Esc, 011B: scan code 01, character 1B.
        uint16_t first = ReadKey(), second = ReadKey();
        // open takes the lowest free number, so 0 here would mean that descriptor 0 was left empty
        // and this file had become standard input.
        int spare = open("/dev/null", O_RDONLY);  // a file opened now is no terminal
        uint16_t third = ReadKey();
        internal::SuspendConsole();
        std::printf("KEYS %04X %04X %04X DESCRIPTOR %s\r\n", first, second, third, spare > 0 ? "SPARE" : "ZERO");
        std::fflush(stdout);
      },
      [] { close(0); });
  ASSERT_TRUE(child.WaitFor("KEYS 011B 011B 011B DESCRIPTOR SPARE")) << child.Output();
  int status = child.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalConsole, AWriteBeyondTheFileSizeLimitIsAShortWrite) {
  PtyChild child("xterm", [] {
    // Set in the child alone. The limit is for regular files, so writes to the terminal go on as
    // before.
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    SetVideoMode(3);
    uint16_t h = 0;
    uint32_t done = 0;
    std::string block(4000, 'x');
    uint16_t made = CreateFile("C:\\KVNLIMIT.TMP", 0, h);
    // A failed create is reported as the error with 0 bytes done, so it can't be mistaken for a
    // short write.
    uint16_t error = made ? made : WriteFile(h, block.data(), 4000, done);
    CloseFile(h);
    DeleteFile("C:\\KVNLIMIT.TMP");
    internal::SuspendConsole();
    std::printf("WRITE %u OF 4000 ERROR %u\r\n", unsigned(done), unsigned(error));
    std::fflush(stdout);
  });
  ASSERT_TRUE(child.WaitFor("WRITE 1000 OF 4000 ERROR 0")) << child.Output();
  int status = child.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalConsole, ShowsANoticeWhileTooSmallAndRedrawsWhenEnlarged) {
  PtyChild child("xterm", [] {
    SetVideoMode(3);
    // On the last row, which a terminal of 20 rows cannot show; 1071 below is the key q, so the
    // a's sent do not end the loop.
    Put(24, 70, "BOTTOM", 0x70);
    while (ReadKey() != 0x1071) {
    }
  });
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  child.Resize(20, 80);
  child.Send("a");  // the wait notices the resize
  ASSERT_TRUE(child.WaitFor("Please enlarge")) << child.Output();
  child.Resize(25, 80);
  child.Send("a");
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.Status()));
}

// Started without a terminal of its own (su -c, outside the terminal's
// foreground process group) the program gets no SIGWINCH: it still finds
// the new size by itself, with no key typed, both ways.
TEST(TerminalConsole, FindsAResizeWithoutSigwinch) {
  PtyChild child(
      "xterm",
      [] {
        SetVideoMode(3);
        Put(24, 70, "BOTTOM", 0x70);
        while (ReadKey() != 0x1071) {
        }
      },
      [] {
        sigset_t winch;
        sigemptyset(&winch);
        sigaddset(&winch, SIGWINCH);
        // Blocked before the boot, the signal stays pending and its handler does not run, so the
        // new size must be found without it.
        sigprocmask(SIG_BLOCK, &winch, nullptr);
      });
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  child.Resize(20, 80);
  ASSERT_TRUE(child.WaitFor("Please enlarge")) << child.Output();
  child.Resize(25, 80);
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  child.Send("q");
  int status = child.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Keys typed while only the notice is up would act on a screen nobody sees
// (a delete key, then Y to its unseen question): they are thrown away.
TEST(TerminalConsole, KeysTypedWhileTheNoticeIsUpNeverReachTheProgram) {
  PtyChild child("xterm", [] {
    SetVideoMode(3);
    Put(24, 70, "BOTTOM", 0x70);
    bool sawX = false;
    for (uint16_t key = 0; key != 0x1071; key = ReadKey()) sawX = sawX || key == 0x2D78;
    if (sawX) {
      // Leaving from inside the body skips the Shutdown that PtyChild would call; the 7 tells the
      // parent that x got through.
      Shutdown();
      _exit(7);
    }
  });
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  child.Resize(20, 80);
  child.Send("a");
  ASSERT_TRUE(child.WaitFor("Please enlarge")) << child.Output();
  child.Send("x");
  // Another size, still too small: by the time the notice is drawn again the
  // x has been read, before the terminal is large enough.
  child.Resize(21, 80);
  ASSERT_TRUE(child.WaitFor("Please enlarge")) << child.Output();
  child.Resize(25, 80);
  ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
  // Sent only once BOTTOM is back: typed under the notice, q would be thrown away too and the
  // child would go on waiting.
  child.Send("q");
  int status = child.Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalConsole, RunsMonochromeWithoutMouseOnAnUnknownOrColourlessTerminal) {
  for (const char* term : {"no-such-terminal-here", "vt100", "dumb"}) {
    SCOPED_TRACE(term);
    PtyChild child(term, [] {
      char line[64];
      // Said before a video mode is set, so it comes out as a plain line ahead of the screen.
      std::snprintf(line, sizeof line, "DISPLAY %d MOUSE %d\r\n", int(Display()), int(MousePresent()));
      Say(line);
      SetVideoMode(7);
      Put(0, 0, "MONO", 0x70);
      ReadKey();
    });
    ASSERT_TRUE(child.WaitFor("DISPLAY 0 MOUSE 0")) << child.Output();
    ASSERT_TRUE(child.WaitFor("\x1b[7mMONO")) << child.Output();
    child.Send("\x1b[<0;1;1M\xff\x1b[9999~x");
    EXPECT_TRUE(WIFEXITED(child.Status()));
  }
}

TEST(TerminalConsole, WorksWithoutATerminalOnPipes) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // While the child held this end open itself, its input would never come to an end.
    close(in[1]);
    close(out[0]);
    BootOptions options;
    std::string dir = std::filesystem::temp_directory_path().string();
    options.machine.drives = {{.letter = 'C', .hostDir = dir}};
    options.console = MakeTerminalConsole();
    options.hostCwd = dir;
    options.programPath = dir + "/TEST.EXE";
    std::string error;
    if (!Boot(std::move(options), error)) _exit(3);
    Say("before\r\n");
    SetVideoMode(3);
    Put(0, 0, "NOT SHOWN", 0x1F);
    uint16_t first = ReadKey(), second = ReadKey();
    // Long work that looks for a key finds none at the input's end, and
    // does not use up the waits left before the program is given up.
    for (int i = 0; i < 5000; ++i) KeyPressed();
    uint16_t third = ReadKey();
    char line[64];
    std::snprintf(line, sizeof line, "KEYS %04X %04X %04X\r\n", first, second, third);
    Say(line);
    Shutdown();
    _exit(0);
  }
  close(in[0]);
  // Likewise for the parent: the read loop below ends only when no process holds the writing end.
  close(out[1]);
  ASSERT_EQ(write(in[1], "\x1b[Ax", 4), 4);
  close(in[1]);  // the end of input: Esc from here on
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Up arrow, x, then Esc for the ended input. On a pipe the line ends lose their CR and the
  // screen's text is not written.
  EXPECT_EQ(text, "before\nKEYS 4800 2D78 011B\n");
}

bool AllAscii(const std::string& bytes) {
  // The cast matters where char is signed: a byte such as E2 would be negative there and pass as
  // less than 80 hex.
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
}

TEST(TerminalConsole, WritesTheScreenAndThePlainLinesInTheLocalesCharacterSet) {
  // clang-format off
  const struct { const char* lang; const char* term; const char* line; const char* screen; } kCases[] = {
    {"C.UTF-8", "xterm-256color",        "╔═╗\r\n",                    "HELLO┌─"},
    {"C",       "xterm-256color",        "\x1b(0lqk\x1b(B\r\n",         "HELLO\x1b(0lq"},
    {"C",       "linux",                 "\x1b)0\x0elqk\x0f\r\n",       "HELLO\x0elq"},
    {"C",       "no-such-terminal-here", "+-+\r\n",                    "HELLO+-"},
    {"POSIX",   "xterm-256color",        "\x1b(0lqk\x1b(B\r\n",         "HELLO\x1b(0lq"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.lang) + " on " + c.term);
    PtyChild child(
        c.term,
        [] {
          // The double lines survive only in UTF-8. The terminals' line-drawing set, reached by
          // the escapes or shift codes in the table, has single ones (l, q, k), and an unknown
          // terminal gets + and -.
          Say("\xC9\xCD\xBB\r\n");
          SetVideoMode(3);
          Put(2, 10, "HELLO\xDA\xC4", 0x1E);
          ReadKey();
        },
        [&c] { setenv("LANG", c.lang, 1); });
    ASSERT_TRUE(child.WaitFor(c.line)) << child.Output();
    ASSERT_TRUE(child.WaitFor(c.screen)) << child.Output();
    child.Send("x");
    EXPECT_TRUE(WIFEXITED(child.Status()));
    // Compared as a string_view because == on two char pointers would compare addresses.
    if (std::string_view(c.lang) != "C.UTF-8") {
      EXPECT_TRUE(AllAscii(child.Output()));
    }
  }
}

TEST(TerminalConsole, ALargerTerminalShowsTheBorderAroundTheScreenAndTheHostLineBelowIt) {
  auto body = [] {
    SetVideoMode(3);
    Put(24, 70, "BOTTOM", 0x70);
    SetBorderColor(1);
    // Two literals, since a hex escape takes in every hex digit after it: \x01b in one piece would
    // be the single character 1B.
    SetHostLine(
        "/home/u/a\x01"
        "b");
    ReadKey();
    SetHostLine("/home/u/second");
    Put(0, 0, "X", 0x07);
    ReadKey();
  };
  {
    // 20 columns are left beside the screen and 5 rows below it, room for the border and the host
    // line.
    PtyChild child("xterm-256color", body, {}, 30, 100);
    // Beside the screen and below the host line, erased in blue.
    ASSERT_TRUE(child.WaitFor("\x1b[44m\x1b[K")) << child.Output();
    ASSERT_TRUE(child.WaitFor("\x1b[0m\x1b[2K/home/u/a\\x01b")) << child.Output();
    ASSERT_TRUE(child.WaitFor("\x1b[44m\x1b[J")) << child.Output();
    child.Send("x");
    ASSERT_TRUE(child.WaitFor("\x1b[2K/home/u/second")) << child.Output();
    child.Send("x");
    EXPECT_TRUE(WIFEXITED(child.Status()));
    EXPECT_EQ(child.Output().find('\x01'), std::string::npos) << "the name's control character is never sent";
  }
  {
    // 80x25: the screen fills the terminal, nothing else is drawn.
    PtyChild child("xterm-256color", body);
    ASSERT_TRUE(child.WaitFor("BOTTOM")) << child.Output();
    child.Send("x");
    ASSERT_TRUE(child.WaitFor("X")) << child.Output();
    child.Send("x");
    EXPECT_TRUE(WIFEXITED(child.Status()));
    // Looked for after Status has read the output to its end; earlier, a missing text might merely
    // not have arrived.
    EXPECT_EQ(child.Output().find("/home/u"), std::string::npos);
    EXPECT_EQ(child.Output().find("\x1b[K"), std::string::npos);
    EXPECT_EQ(child.Output().find("\x1b[44m"), std::string::npos);
  }
}

TEST(TerminalConsole, ATerminalThatReportsNoSizeGetsThe80x25Screen) {
  PtyChild child(
      "xterm",
      [] {
        SetVideoMode(3);
        Put(24, 70, "BOTTOM", 0x70);
        ReadKey();
      },
      {}, 0, 0);
  ASSERT_TRUE(child.WaitFor("\x1b[30;47mBOTTOM")) << child.Output();
  child.Send("x");
  EXPECT_TRUE(WIFEXITED(child.Status()));
  // A size of 0 by 0 means unknown, not too small, so no notice may appear.
  EXPECT_EQ(child.Output().find("Please enlarge"), std::string::npos);
}

}  // namespace
}  // namespace pc
