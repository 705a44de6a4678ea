// The least a curses program does for its first screen, as the floor the
// file manager's start is measured against: it lists the folder it starts
// in, paints a full 80 x 25 screen of two panes once, and then waits. Down
// and Up move a bar through the left pane, which scrolls by one line at its
// ends; curses chooses how to send that (with idlok, scroll regions and line
// insert and delete where the terminal has them). q ends it.
//
//   floor_screen [folder]
//   floor_screen --replay FILE
//
// With --replay it paints the screens pty_screen --record wrote, the first
// at once and the next at every key: the very changes another program's
// keys made, sent the way curses sends them.
#include <curses.h>
#include <dirent.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTop = 4, kRows = 16, kLeftWidth = 30;

std::vector<std::string> names;
int bar = 0, first = 0;

void PaintLeft() {
  for (int i = 0; i < kRows; ++i) {
    int at = first + i;
    std::string line = at < int(names.size()) ? names[size_t(at)] : "";
    line.resize(size_t(kLeftWidth) - 2, ' ');
    attrset(COLOR_PAIR(at == bar ? 2 : 1));
    mvaddstr(kTop + i, 2, line.c_str());
  }
}

struct Cell {
  uint32_t ch;
  int16_t fg, bg;
  uint8_t attrs;
};

int Replay(const char* file) {
  FILE* in = std::fopen(file, "rb");
  int rows = 0, cols = 0, count = 0;
  if (!in || std::fscanf(in, "%d %d %d", &rows, &cols, &count) != 3 || std::fgetc(in) != '\n') {
    std::fprintf(stderr, "floor_screen: cannot read %s\n", file);
    return 2;
  }
  std::vector<std::vector<Cell>> screens;
  for (int i = 0; i < count; ++i) {
    std::vector<Cell> cells(size_t(rows) * size_t(cols));
    for (Cell& c : cells) {
      if (std::fread(&c.ch, 4, 1, in) != 1 || std::fread(&c.fg, 2, 1, in) != 1 || std::fread(&c.bg, 2, 1, in) != 1 ||
          std::fread(&c.attrs, 1, 1, in) != 1) {
        std::fprintf(stderr, "floor_screen: %s ends early\n", file);
        return 2;
      }
    }
    screens.push_back(std::move(cells));
  }
  std::fclose(in);
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  idlok(stdscr, TRUE);
  curs_set(0);
  start_color();
  use_default_colors();
  std::map<std::pair<int, int>, short> pairs;
  auto paint = [&](const std::vector<Cell>& cells) {
    for (int r = 0; r < rows && r < LINES; ++r) {
      for (int c = 0; c < cols && c < COLS; ++c) {
        const Cell& cell = cells[size_t(r) * size_t(cols) + size_t(c)];
        auto key = std::make_pair(int(cell.fg), int(cell.bg));
        auto it = pairs.find(key);
        if (it == pairs.end()) {
          short n = short(pairs.size() + 1);
          init_pair(n, cell.fg, cell.bg);
          it = pairs.emplace(key, n).first;
        }
        attr_t attrs = (cell.attrs & 1 ? A_BOLD : 0) | (cell.attrs & 2 ? A_UNDERLINE : 0) |
                       (cell.attrs & 4 ? A_BLINK : 0) | (cell.attrs & 8 ? A_REVERSE : 0);
        wchar_t text[2] = {wchar_t(cell.ch ? cell.ch : ' '), 0};
        cchar_t cc;
        setcchar(&cc, text, attrs, it->second, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    refresh();
  };
  size_t at = 0;
  paint(screens[0]);
  for (int key; (key = getch()) != 'q' && key != ERR;) {
    if (at + 1 < screens.size()) paint(screens[++at]);
  }
  endwin();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--replay") == 0) return Replay(argv[2]);
  const char* folder = argc > 1 ? argv[1] : ".";
  if (DIR* d = opendir(folder)) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  idlok(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_CYAN);
  init_pair(3, COLOR_YELLOW, COLOR_BLUE);
  bkgd(COLOR_PAIR(1));
  erase();
  attrset(COLOR_PAIR(3));
  mvaddstr(0, 0, " floor ");
  mvprintw(0, 40, "%zu entries", names.size());
  attrset(COLOR_PAIR(1));
  mvaddstr(1, 23, "a curses program's first screen");
  for (int r = kTop - 1; r <= kTop + kRows; ++r) {
    mvaddch(r, 1, r == kTop - 1 ? ACS_ULCORNER : r == kTop + kRows ? ACS_LLCORNER : ACS_VLINE);
    mvaddch(r, kLeftWidth, r == kTop - 1 ? ACS_URCORNER : r == kTop + kRows ? ACS_LRCORNER : ACS_VLINE);
    mvaddch(r, kLeftWidth + 1, r == kTop - 1 ? ACS_ULCORNER : r == kTop + kRows ? ACS_LLCORNER : ACS_VLINE);
    mvaddch(r, 79, r == kTop - 1 ? ACS_URCORNER : r == kTop + kRows ? ACS_LRCORNER : ACS_VLINE);
  }
  mvhline(kTop - 1, 2, ACS_HLINE, kLeftWidth - 2);
  mvhline(kTop + kRows, 2, ACS_HLINE, kLeftWidth - 2);
  mvhline(kTop - 1, kLeftWidth + 2, ACS_HLINE, 79 - kLeftWidth - 2);
  mvhline(kTop + kRows, kLeftWidth + 2, ACS_HLINE, 79 - kLeftWidth - 2);
  for (int i = 0; i < 2 * kRows && i < int(names.size()); ++i) {
    std::string n = names[size_t(i)].substr(0, 20);
    mvaddstr(kTop + i % kRows, kLeftWidth + 4 + (i / kRows) * 22, n.c_str());
  }
  PaintLeft();
  char cwd[4096];
  mvaddstr(24, 0, getcwd(cwd, sizeof cwd) ? cwd : folder);
  refresh();
  for (int key; (key = getch()) != 'q' && key != ERR;) {
    if (key == KEY_DOWN && bar + 1 < int(names.size())) ++bar;
    if (key == KEY_UP && bar > 0) --bar;
    if (bar < first) first = bar;
    if (bar >= first + kRows) first = bar - kRows + 1;
    PaintLeft();
    refresh();
  }
  endwin();
  return 0;
}
