// Starts a program on a pseudo-terminal of its own and reads everything it
// sends into a terminal model, without a terminal multiplexer between: the
// time from the start to the first screen that shows the given texts, and
// optionally the bytes the program sends per key once that screen stands.
//
//   pty_screen [options] -- program args...
//     --size ROWSxCOLS      terminal size (80x25)
//     --ready ROW:TEXT      the screen is complete when row ROW (1-based; 0
//                           any row) holds TEXT; may be given several times,
//                           all must hold
//     --keys down|up N      after the first screen, press the key N times,
//                           waiting each time until the output has been
//                           quiet for --quiet ms (40)
//     --skip N              press the key N times first, unmeasured (to
//                           bring the bar to where the pane scrolls)
//     --first tab|enter     press this key once before those, unmeasured
//                           (Tab: to the other pane)
//     --dump FILE           write what the measured keys brought to FILE
//     --record FILE         write the screen before the measured keys and
//                           after each of them to FILE, cell by cell with
//                           its colours, for floor_screen --replay
//     --timeout MS          give up after this long (60000)
//   then a script, its steps in the order given (after --keys, if any):
//     --press KEY           press KEY: enter, tab, esc, up, down, ins,
//                           f1..f12, or one character (+, *)
//     --wait ROW:TEXT       wait until row ROW holds TEXT (0: any row)
//     --gone ROW:TEXT       wait until it does not
//     --mark                start the operation's clock at the next --press
//     --show                print the screen as it stands to stderr
//     --exit                wait until the program ends (after F10)
//
// Prints "ms=<first screen> bytes=<bytes until then>" and, with --keys,
// "keybytes=<average bytes per key>"; with --mark, "opms=<ms from the
// marked key until the script's last wait held>"; at the end "rss=<KB>",
// the program's peak memory. Exit status 1 on a timeout (of the first
// screen or of a wait).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/video/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Want {
  int row;
  std::string text;
};

int master = -1;

void WriteBack(const char* s, size_t len, void*) {
  while (len > 0) {
    ssize_t n = write(master, s, len);
    if (n <= 0) return;
    s += n;
    len -= size_t(n);
  }
}

std::string RowText(VTermScreen* screen, int row, int cols) {
  std::string out;
  for (int col = 0; col < cols; ++col) {
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(screen, VTermPos{row, col}, &cell) || cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) pc::AppendUtf8(out, char32_t(cell.chars[i]));
    if (cell.width > 1) col += cell.width - 1;
  }
  return out;
}

bool Ready(VTermScreen* screen, const std::vector<Want>& wants, int rows, int cols) {
  for (const Want& w : wants) {
    bool found = false;
    for (int r = w.row ? w.row - 1 : 0; r < (w.row ? w.row : rows) && !found; ++r)
      found = RowText(screen, r, cols).find(w.text) != std::string::npos;
    if (!found) return false;
  }
  return true;
}

// One step of the script after the first screen.
struct Step {
  enum Kind { kPress, kWait, kGone, kMark, kShow, kExit } kind;
  VTermKey key = VTERM_KEY_NONE;
  uint32_t ch = 0;  // a character to press, when key is VTERM_KEY_NONE
  Want want{};
};

bool ParseKey(const std::string& k, Step& step) {
  static const struct {
    const char* name;
    VTermKey key;
  } kNames[] = {{"enter", VTERM_KEY_ENTER}, {"tab", VTERM_KEY_TAB},   {"esc", VTERM_KEY_ESCAPE},
                {"up", VTERM_KEY_UP},       {"down", VTERM_KEY_DOWN}, {"ins", VTERM_KEY_INS}};
  for (const auto& n : kNames)
    if (k == n.name) {
      step.key = n.key;
      return true;
    }
  if (k.size() >= 2 && k[0] == 'f' && std::isdigit(static_cast<unsigned char>(k[1]))) {
    int n = std::atoi(k.c_str() + 1);
    if (n < 1 || n > 12) return false;
    step.key = VTermKey(VTERM_KEY_FUNCTION(n));
    return true;
  }
  if (k.size() == 1) {
    step.ch = static_cast<unsigned char>(k[0]);
    return true;
  }
  return false;
}

Want ParseWant(const std::string& v) {
  size_t colon = v.find(':');
  return Want{std::atoi(v.substr(0, colon).c_str()), colon == std::string::npos ? v : v.substr(colon + 1)};
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One screen for floor_screen --replay: per cell the character (0 for
// none), the foreground and background (0..255, -1 the default) and the
// bold, underline, blink and reverse bits, as little-endian fields.
void Record(FILE* to, VTermScreen* screen, int rows, int cols) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      auto index = [](const VTermColor& c, bool fg) -> int16_t {
        if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
        return VTERM_COLOR_IS_INDEXED(&c) ? int16_t(c.indexed.idx) : int16_t(-1);
      };
      uint32_t ch = cell.chars[0];
      int16_t fg = index(cell.fg, true), bg = index(cell.bg, false);
      uint8_t attrs = uint8_t((cell.attrs.bold ? 1 : 0) | (cell.attrs.underline ? 2 : 0) | (cell.attrs.blink ? 4 : 0) |
                              (cell.attrs.reverse ? 8 : 0));
      std::fwrite(&ch, 4, 1, to);
      std::fwrite(&fg, 2, 1, to);
      std::fwrite(&bg, 2, 1, to);
      std::fwrite(&attrs, 1, 1, to);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 25, cols = 80, keys = 0, skip = 0, quietMs = 40, timeoutMs = 60000;
  VTermKey key = VTERM_KEY_DOWN;
  VTermKey first = VTERM_KEY_NONE;
  const char* dump = nullptr;
  const char* record = nullptr;
  std::vector<Want> wants;
  std::vector<Step> script;
  int at = 1;
  for (; at < argc; ++at) {
    std::string a = argv[at];
    if (a == "--") {
      ++at;
      break;
    }
    if (a == "--mark" || a == "--show" || a == "--exit") {
      script.push_back(Step{a == "--mark" ? Step::kMark : a == "--show" ? Step::kShow : Step::kExit});
      continue;
    }
    if (at + 1 >= argc) break;
    if (a == "--press") {
      Step step{Step::kPress};
      if (!ParseKey(argv[++at], step)) {
        std::fprintf(stderr, "unknown key %s\n", argv[at]);
        return 2;
      }
      script.push_back(step);
    } else if (a == "--wait" || a == "--gone") {
      Step step{a == "--wait" ? Step::kWait : Step::kGone};
      step.want = ParseWant(argv[++at]);
      script.push_back(step);
    } else if (a == "--size") {
      std::sscanf(argv[++at], "%dx%d", &rows, &cols);
    } else if (a == "--ready") {
      wants.push_back(ParseWant(argv[++at]));
    } else if (a == "--keys" && at + 2 < argc) {
      key = std::string(argv[++at]) == "up" ? VTERM_KEY_UP : VTERM_KEY_DOWN;
      keys = std::atoi(argv[++at]);
    } else if (a == "--dump") {
      dump = argv[++at];
    } else if (a == "--record") {
      record = argv[++at];
    } else if (a == "--first") {
      std::string k = argv[++at];
      first = k == "tab" ? VTERM_KEY_TAB : k == "enter" ? VTERM_KEY_ENTER : VTERM_KEY_NONE;
      if (first == VTERM_KEY_NONE) {
        std::fprintf(stderr, "unknown key %s\n", k.c_str());
        return 2;
      }
    } else if (a == "--skip") {
      skip = std::atoi(argv[++at]);
    } else if (a == "--quiet") {
      quietMs = std::atoi(argv[++at]);
    } else if (a == "--timeout") {
      timeoutMs = std::atoi(argv[++at]);
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (at >= argc || wants.empty()) {
    std::fprintf(stderr, "usage: pty_screen --ready ROW:TEXT [...] -- program args...\n");
    return 2;
  }
  VTerm* vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, WriteBack, nullptr);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);

  winsize ws{};
  ws.ws_row = uint16_t(rows);
  ws.ws_col = uint16_t(cols);
  Clock::time_point start = Clock::now();
  pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    execvp(argv[at], argv + at);
    std::perror(argv[at]);
    _exit(127);
  }
  char buf[65536];
  size_t bytes = 0;
  bool ready = false;
  double firstMs = 0;
  Clock::time_point end = start + std::chrono::milliseconds(timeoutMs);
  auto readSome = [&](int waitMs) -> ssize_t {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return 0;
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) vterm_input_write(vt, buf, size_t(n));
    return n;
  };
  while (!ready && Clock::now() < end) {
    ssize_t n = readSome(
        int(std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count())));
    if (n < 0) break;  // the program ended
    if (n == 0) continue;
    bytes += size_t(n);
    if (Ready(screen, wants, rows, cols)) {
      ready = true;
      firstMs = Ms(Clock::now() - start);
    }
  }
  int status = 0;
  rusage usage{};
  if (ready) {
    std::printf("ms=%.2f bytes=%zu\n", firstMs, bytes);
    if (keys > 0) {
      // What is still coming of the first screen is not the keys'.
      while (readSome(quietMs) > 0) {
      }
      if (first != VTERM_KEY_NONE) {
        vterm_keyboard_key(vt, first, VTERM_MOD_NONE);
        while (readSome(quietMs) > 0) {
        }
      }
      for (int i = 0; i < skip; ++i) {
        vterm_keyboard_key(vt, key, VTERM_MOD_NONE);
        while (readSome(quietMs) > 0) {
        }
      }
      size_t keyBytes = 0;
      FILE* to = dump ? std::fopen(dump, "wb") : nullptr;
      FILE* screens = record ? std::fopen(record, "wb") : nullptr;
      if (screens) {
        std::fprintf(screens, "%d %d %d\n", rows, cols, keys + 1);
        Record(screens, screen, rows, cols);
      }
      for (int i = 0; i < keys; ++i) {
        vterm_keyboard_key(vt, key, VTERM_MOD_NONE);
        for (ssize_t n; (n = readSome(quietMs)) > 0;) {
          keyBytes += size_t(n);
          if (to) std::fwrite(buf, 1, size_t(n), to);
        }
        if (to) std::fputs("\n----\n", to);
        if (screens) Record(screens, screen, rows, cols);
      }
      if (to) std::fclose(to);
      if (screens) std::fclose(screens);
      std::printf("keybytes=%.1f\n", double(keyBytes) / keys);
    }
    bool marking = false, marked = false;
    Clock::time_point mark{}, done{};
    for (const Step& step : script) {
      if (step.kind == Step::kMark) {
        marking = true;
      } else if (step.kind == Step::kShow) {
        for (int r = 0; r < rows; ++r) std::fprintf(stderr, "%s\n", RowText(screen, r, cols).c_str());
      } else if (step.kind == Step::kExit) {
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(50) >= 0 && Clock::now() < until) {
        }
        // The end of the output is not yet the end of the process.
        while (Clock::now() < until && child > 0) {
          if (wait4(child, nullptr, WNOHANG, &usage) == child) {
            child = -1;
          } else {
            usleep(1000);
          }
        }
        if (child > 0) {
          std::fprintf(stderr, "the program did not end within %d ms\n", timeoutMs);
          status = 1;
          break;
        }
      } else if (step.kind == Step::kPress) {
        if (marking) {
          mark = Clock::now();
          marking = false;
          marked = true;
        }
        if (step.key != VTERM_KEY_NONE) {
          vterm_keyboard_key(vt, step.key, VTERM_MOD_NONE);
        } else {
          vterm_keyboard_unichar(vt, step.ch, VTERM_MOD_NONE);
        }
      } else {
        // The screen as it stands may hold already; otherwise each read
        // that changes it is looked at.
        bool want = step.kind == Step::kWait;
        std::vector<Want> one{step.want};
        bool held = Ready(screen, one, rows, cols) == want;
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!held && Clock::now() < until) {
          ssize_t n = readSome(int(std::max<int64_t>(
              1, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count())));
          if (n < 0) break;
          if (n > 0) held = Ready(screen, one, rows, cols) == want;
        }
        if (!held) {
          std::fprintf(stderr, "the screen did not %s \"%s\" (row %d) within %d ms; last screen:\n",
                       want ? "show" : "lose", step.want.text.c_str(), step.want.row, timeoutMs);
          for (int r = 0; r < rows; ++r) std::fprintf(stderr, "%s\n", RowText(screen, r, cols).c_str());
          status = 1;
          break;
        }
        done = Clock::now();
      }
    }
    if (marked && status == 0) std::printf("opms=%.2f\n", Ms(done - mark));
  } else {
    std::fprintf(stderr, "no such screen within %d ms; last screen:\n", timeoutMs);
    for (int r = 0; r < rows; ++r) std::fprintf(stderr, "%s\n", RowText(screen, r, cols).c_str());
    status = 1;
  }
  std::fflush(stdout);
  if (child > 0) kill(child, SIGTERM);
  for (int i = 0; i < 50 && child > 0; ++i) {
    while (readSome(0) > 0) {
    }
    if (wait4(child, nullptr, WNOHANG, &usage) == child) {
      child = -1;
      break;
    }
    usleep(10000);
  }
  if (child > 0) {
    kill(child, SIGKILL);
    wait4(child, nullptr, 0, &usage);
  }
  std::printf("rss=%ld\n", usage.ru_maxrss);
  close(master);
  vterm_free(vt);
  return status;
}
