// What the renderer costs the terminal: bytes for a full 80x25 redraw and
// for a change of one row, and the time from a key written into a
// pseudo-terminal to the changed screen coming back out of it.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/console/terminal.h"
#include "pc/video/renderer.h"
#include "pc/video/video.h"

namespace {

// A screen like the file manager's: a backdrop, two framed panes with text
// in several colours, a bar and a status line.
std::vector<uint8_t> TypicalScreen() {
  // Two bytes per cell, row by row: character first, then attribute. Row 12, column 60 has its
  // character at (12 * 80 + 60) * 2 = 2040 and its attribute at 2041.
  std::vector<uint8_t> cells(80 * 25 * 2);
  auto put = [&](int r, int c, uint8_t ch, uint8_t attr) {
    cells[size_t(r * 80 + c) * 2] = ch;
    cells[size_t(r * 80 + c) * 2 + 1] = attr;
  };
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) put(r, c, 0xB0, 0x17);
  for (int pane = 0; pane < 2; ++pane) {
    int left = pane ? 40 : 0, right = pane ? 79 : 39;
    for (int r = 2; r < 23; ++r) {
      for (int c = left; c <= right; ++c) {
        bool edge = r == 2 || r == 22, side = c == left || c == right;
        // Corners are tested before edges and sides, since a corner cell is both. The sample text
        // is exactly 30 characters long, so the modulo never reaches the terminating zero;
        // changing the text means changing the 30.
        uint8_t ch = edge && side ? (r == 2 ? (c == left ? 0xC9 : 0xBB) : (c == left ? 0xC8 : 0xBC))
                     : edge       ? 0xCD
                     : side       ? 0xBA
                                  : uint8_t("FILENAME.TXT   12,345 01-02-94"[(c - left) % 30]);
        // Frame cells keep their own colour even in row 9, so the bar covers only the inside of a
        // pane.
        put(r, c, ch, edge || side ? 0x1E : (r == 9 ? 0x70 : 0x1F));
      }
    }
  }
  // The text is 38 characters, so 80 columns take it twice and then its first four.
  // BM_KeyToScreenLatency waits for "F8 Delete" from this line.
  for (int c = 0; c < 80; ++c) put(24, c, uint8_t(" F1 Help  F5 Copy  F6 Move  F8 Delete "[c % 38]), 0x30);
  return cells;
}

// What xterm's terminfo entry and a usual line discipline give the renderer.
pc::TerminalCaps XtermCaps(bool trueColor) {
  return {.trueColor = trueColor, .backColorErase = true, .eraseChars = true, .newlineReturns = true};
}

// The frame only points into `cells`, so the vector must outlive it and must not be resized while
// it is in use.
pc::ScreenFrame FrameOf(const std::vector<uint8_t>& cells) {
  pc::ScreenFrame frame;
  frame.cells = cells.data();
  frame.blink = false;
  frame.cursorVisible = false;
  return frame;
}

void BM_FullRedrawBytes(benchmark::State& state) {
  std::vector<uint8_t> cells = TypicalScreen();
  pc::Renderer renderer;
  renderer.SetCaps(XtermCaps(state.range(0) != 0));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    renderer.Invalidate();
    renderer.Render(FrameOf(cells), out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FullRedrawBytes)->Arg(0)->Arg(1)->ArgName("truecolor");

void BM_OneRowChangeBytes(benchmark::State& state) {
  std::vector<uint8_t> cells = TypicalScreen();
  pc::Renderer renderer;
  renderer.SetCaps(XtermCaps(state.range(0) != 0));
  std::string out;
  renderer.Render(FrameOf(cells), out);
  size_t bytes = 0;
  int turn = 0;
  for (auto _ : state) {
    // New text in the right pane's row 13, every cell of it different.
    ++turn;
    for (int c = 41; c < 79; ++c) cells[size_t(12 * 80 + c) * 2] = uint8_t('A' + (c + turn) % 26);
    out.clear();
    renderer.Render(FrameOf(cells), out);
    bytes = out.size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_OneRowChangeBytes)->Arg(0)->Arg(1)->ArgName("truecolor");

// The child: a PC on the pseudo-terminal that shows a block on the screen
// for every key, alternating full and light.
[[noreturn]] void EchoChild() {
  setenv("TERM", "xterm-256color", 1);
  pc::BootOptions options;
  std::string dir = std::filesystem::temp_directory_path().string();
  options.machine.drives = {{.letter = 'C', .hostDir = dir}};
  options.console = pc::MakeTerminalConsole();
  options.hostCwd = dir;
  options.programPath = dir + "/BENCH.EXE";
  std::string error;
  if (!pc::Boot(std::move(options), error)) _exit(3);
  pc::SetVideoMode(3);
  std::vector<uint8_t> cells = TypicalScreen();
  std::copy(cells.begin(), cells.end(), pc::ScreenCells());
  for (;;) {
    uint16_t key = pc::ReadKey();
    // Esc: scan code 01h in the high byte, ASCII 1Bh in the low. The parent sends it to end the
    // loop.
    if (key == 0x011B) break;
    pc::ScreenCells()[(12 * 80 + 60) * 2] = (key & 0xFF) == 'a' ? 0xDB : 0xB0;
  }
  pc::Shutdown();
  _exit(0);
}

// Searches everything gathered so far, so text split between two reads is still found. Bytes after
// it may be in `seen` as well. End of file, a read error or five seconds without a match give
// false.
bool ReadUntil(int fd, std::string& seen, const std::string& what) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.find(what) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, size_t(n));
  }
  return true;
}

void BM_KeyToScreenLatency(benchmark::State& state) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  // EchoChild never returns, so only the parent goes on from here.
  if (pid == 0) EchoChild();
  std::string seen;
  if (!ReadUntil(master, seen, "F8 Delete")) {
    state.SkipWithError("the child never drew its screen");
  }
  bool full = false;
  for (auto _ : state) {
    full = !full;
    // Drops earlier output, which could already hold the block being waited for.
    seen.clear();
    auto start = std::chrono::steady_clock::now();
    // The keys alternate so that each one changes the cell; the same key twice would leave the
    // screen as it was.
    if (write(master, full ? "a" : "b", 1) != 1 || !ReadUntil(master, seen, full ? "█" : "░")) {
      state.SkipWithError("no screen change came back");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  ssize_t ignored = write(master, "\x1b", 1);
  (void)ignored;
  std::string rest;
  // Reads on until the terminal leaves the alternate screen, so the child can finish its output
  // before the signal.
  ReadUntil(master, rest, "\x1b[?1049l");
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
}
BENCHMARK(BM_KeyToScreenLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
