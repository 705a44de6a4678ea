#include "pc/video/renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/video/cp437.h"

namespace pc {
namespace {

// clang-format off
// The PC's colours in the terminal's order (ANSI 0..7 is black, red, green,
// yellow, blue, magenta, cyan, white), and the VGA palette as 0xRRGGBB.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint32_t kVga[16] = {
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

const std::array<std::string, 256>& Glyphs() {
  static const auto* glyphs = [] {
    auto* g = new std::array<std::string, 256>;
    for (int c = 0; c < 256; ++c) AppendUtf8((*g)[c], Cp437ToUnicode(uint8_t(c)));
    return g;
  }();
  return *glyphs;
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// The PC's pictures for the control codes: some terminals draw them wide.
bool IsSymbol(uint8_t ch) { return (ch >= 0x01 && ch <= 0x1F) || ch == 0x7F; }

}  // namespace

void Renderer::SetCaps(const TerminalCaps& caps) {
  caps_ = caps;
  valid_ = false;
}

Renderer::Pen Renderer::PenFor(uint8_t attr, bool blink, bool mono) const {
  Pen pen;
  pen.blink = blink && (attr & 0x80);
  if (mono || caps_.colors < 8) {
    // A monochrome display knows normal, bright, underline and reverse.
    int fg = attr & 7, bg = (attr >> 4) & 7;
    pen.bold = attr & 0x08;
    if (fg == 0 && bg == 7) pen.reverse = true;
    else if (fg == 1 && bg == 0) pen.underline = true;
    return pen;
  }
  pen.fg = attr & 15;
  pen.bg = (attr >> 4) & (blink ? 7 : 15);
  if (caps_.colors < 16 && !caps_.trueColor) {
    // Eight colours: bright foregrounds through bold, bright backgrounds lost.
    pen.bold = pen.fg >= 8;
    pen.fg &= 7;
    pen.bg &= 7;
  }
  return pen;
}

void Renderer::AppendColor(bool background, int pcColor, std::string& out) const {
  if (caps_.trueColor) {
    uint32_t rgb = kVga[pcColor & 15];
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, int(rgb >> 16));
    out += ';';
    AppendNumber(out, int(rgb >> 8 & 0xFF));
    out += ';';
    AppendNumber(out, int(rgb & 0xFF));
    return;
  }
  int base = (background ? 40 : 30) + (pcColor >= 8 ? 60 : 0);
  AppendNumber(out, base + kAnsiOf[pcColor & 7]);
}

void Renderer::SetPen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  std::string params;
  auto add = [&](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  bool reset = (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
               (pen_.underline && !pen.underline) || (pen_.reverse && !pen.reverse) ||
               (pen_.fg >= 0 && pen.fg < 0) || (pen_.bg >= 0 && pen.bg < 0);
  Pen from = reset ? Pen{} : pen_;
  if (reset) add("0");
  if (pen.bold && !from.bold) add("1");
  if (pen.underline && !from.underline) add("4");
  if (pen.blink && !from.blink) add("5");
  if (pen.reverse && !from.reverse) add("7");
  if (pen.fg >= 0 && pen.fg != from.fg) {
    std::string c;
    AppendColor(false, pen.fg, c);
    add(c);
  }
  if (pen.bg >= 0 && pen.bg != from.bg) {
    std::string c;
    AppendColor(true, pen.bg, c);
    add(c);
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  pen_ = pen;
}

void Renderer::MoveTo(int row, int col, std::string& out) {
  if (row == row_ && col == col_) return;
  // The shortest of the moves that get there from where the cursor is.
  std::string best = "\x1b[";
  if (row || col) {
    AppendNumber(best, row + 1);
    if (col) {
      best += ';';
      AppendNumber(best, col + 1);
    }
  }
  best += 'H';
  if (row_ >= 0 && col_ >= 0) {
    std::string move;
    auto consider = [&] {
      if (move.size() < best.size()) best = move;
      move.clear();
    };
    if (row == row_ && col > col_) {
      move = "\x1b[";
      if (col - col_ > 1) AppendNumber(move, col - col_);
      move += 'C';
      consider();
    }
    if (row == row_ && col < col_ && col_ - col <= 3) {
      move.assign(size_t(col_ - col), '\b');
      consider();
    }
    if (row != row_ && (col == col_ || col + 1 == col_)) {
      // Down or up the same column (or one back, where the last cell
      // written left the cursor).
      move = "\x1b[";
      AppendNumber(move, row + 1);
      move += 'd';
      if (col + 1 == col_) move += '\b';
      consider();
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

bool Renderer::ScrollOnce(const std::vector<uint16_t>& next, int rows, int cols, std::string& out) {
  // Cells of each row that already hold what they should, and what a scroll
  // by `k` rows would make of them; a scroll pays off when it saves more
  // cell writes than its few bytes cost, after the rows it blanks are
  // written whole.
  constexpr int kCost = 12;  // cells' worth of bytes for one scroll
  auto same = [&](int newRow, int oldRow) {
    const uint16_t* a = &next[size_t(newRow) * size_t(cols)];
    const uint16_t* b = &shown_[size_t(oldRow) * size_t(cols)];
    int n = 0;
    for (int c = 0; c < cols; ++c) n += a[c] == b[c];
    return dirty_[size_t(oldRow)] ? 0 : n;
  };
  std::vector<int> base(size_t(rows) + 1, 0);  // prefix sums
  int changed = 0;
  for (int r = 0; r < rows; ++r) {
    int n = same(r, r);
    changed += n < cols;
    base[size_t(r) + 1] = base[size_t(r)] + n;
  }
  if (changed < 2) return false;  // a move changes two rows at least
  int bestGain = kCost, bestTop = 0, bestBottom = 0, bestShift = 0;
  std::vector<int> gain(size_t(rows) + 1, 0);  // prefix sums of what moved rows save
  for (int shift = -(rows - 1); shift < rows; ++shift) {
    if (shift == 0) continue;
    int k = shift > 0 ? shift : -shift;
    // shift > 0: the region's content moves up by k (new row r shows old
    // row r + k); shift < 0: down.
    for (int r = 0; r < rows; ++r) {
      int old = r + shift;
      int g = old >= 0 && old < rows ? same(r, old) - (base[size_t(r) + 1] - base[size_t(r)]) : 0;
      gain[size_t(r) + 1] = gain[size_t(r)] + g;
    }
    for (int top = 0; top + k < rows; ++top) {
      for (int bottom = top + k; bottom < rows; ++bottom) {
        // The rows that keep content, and the k rows left blank.
        int keepFrom = shift > 0 ? top : top + k, keepTo = shift > 0 ? bottom - k : bottom;
        int blankFrom = shift > 0 ? bottom - k + 1 : top;
        int g = gain[size_t(keepTo) + 1] - gain[size_t(keepFrom)] -
                (base[size_t(blankFrom + k)] - base[size_t(blankFrom)]);
        if (g > bestGain) {
          bestGain = g;
          bestTop = top;
          bestBottom = bottom;
          bestShift = shift;
        }
      }
    }
  }
  if (bestShift == 0) return false;
  int k = bestShift > 0 ? bestShift : -bestShift;
  // Blanked cells take the pen's background on many terminals: none shows
  // where the screen does not cover the terminal.
  if (caps_.cols > cols) SetPen(Pen{}, out);
  out += "\x1b[";
  AppendNumber(out, bestTop + 1);
  out += ';';
  AppendNumber(out, bestBottom + 1);
  out += 'r';
  row_ = col_ = -1;
  MoveTo(bestTop, 0, out);
  out += "\x1b[";
  if (k > 1) AppendNumber(out, k);
  out += bestShift > 0 ? 'M' : 'L';
  out += "\x1b[r";
  row_ = col_ = -1;
  size_t width = size_t(cols);
  if (bestShift > 0) {
    for (int r = bestTop; r <= bestBottom - k; ++r) {
      std::copy_n(&shown_[size_t(r + k) * width], width, &shown_[size_t(r) * width]);
      dirty_[size_t(r)] = dirty_[size_t(r + k)];
    }
    for (int r = bestBottom - k + 1; r <= bestBottom; ++r) dirty_[size_t(r)] = 1;
  } else {
    for (int r = bestBottom; r >= bestTop + k; --r) {
      std::copy_n(&shown_[size_t(r - k) * width], width, &shown_[size_t(r) * width]);
      dirty_[size_t(r)] = dirty_[size_t(r - k)];
    }
    for (int r = bestTop; r < bestTop + k; ++r) dirty_[size_t(r)] = 1;
  }
  return true;
}

void Renderer::Render(const ScreenFrame& frame, std::string& out) {
  if (frame.cols > caps_.cols || frame.rows > caps_.rows) {
    if (!notice_ || !valid_) {
      out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
      out += std::string_view(kTooSmall).substr(0, size_t(caps_.cols > 0 ? caps_.cols : 0));
      pen_ = {};
      row_ = col_ = -1;
      cursorVisible_ = 0;
      notice_ = true;
      valid_ = true;
    }
    return;
  }
  if (notice_ || frame.rows != shownRows_ || frame.cols != shownCols_ ||
      frame.blink != shownBlink_ || frame.mono != shownMono_)
    valid_ = false;
  notice_ = false;
  bool force = !valid_;
  if (force) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = {};
    row_ = col_ = 0;
    cursorVisible_ = cursorBlock_ = -1;
    shown_.assign(size_t(frame.rows) * size_t(frame.cols), 0);
    dirty_.assign(size_t(frame.rows), 0);
    shownRows_ = frame.rows;
    shownCols_ = frame.cols;
    shownBlink_ = frame.blink;
    shownMono_ = frame.mono;
    valid_ = true;
  }
  const auto& glyphs = Glyphs();
  bool mono = frame.mono || caps_.colors < 8;
  auto cellAt = [&](int r, int c) -> uint16_t {
    if (frame.pointerShown && r == frame.pointerRow && c == frame.pointerCol) return frame.pointerCell;
    size_t i = (size_t(r) * size_t(frame.cols) + size_t(c)) * 2;
    return uint16_t(frame.cells[i] | frame.cells[i + 1] << 8);
  };
  if (!force && caps_.scrollRegion && frame.rows > 1) {
    next_.resize(size_t(frame.rows) * size_t(frame.cols));
    for (int r = 0; r < frame.rows; ++r)
      for (int c = 0; c < frame.cols; ++c) next_[size_t(r) * size_t(frame.cols) + size_t(c)] = cellAt(r, c);
    // A pane whose lines moved by whole rows: at most a few moves a frame.
    for (int i = 0; i < 4 && ScrollOnce(next_, frame.rows, frame.cols, out); ++i) {
    }
  }
  for (int r = 0; r < frame.rows; ++r) {
    uint16_t* shownRow = &shown_[size_t(r) * size_t(frame.cols)];
    bool whole = force || dirty_[size_t(r)];
    dirty_[size_t(r)] = 0;
    for (int c = 0; c < frame.cols; ++c) {
      uint16_t v = cellAt(r, c);
      if (!whole && v == shownRow[c]) continue;
      // A short gap in the same pen is cheaper to write again than to skip.
      if (row_ == r && col_ >= 0 && c > col_ && c - col_ <= 3) {
        bool same = true;
        for (int k = col_; k < c && same; ++k)
          same = PenFor(uint8_t(shownRow[k] >> 8), frame.blink, frame.mono) == pen_ &&
                 !IsSymbol(uint8_t(shownRow[k]));
        if (same) {
          for (int k = col_; k < c; ++k) {
            uint8_t attr = uint8_t(shownRow[k] >> 8);
            bool hidden = mono && (attr & 0x77) == 0;
            out += hidden ? std::string(" ") : glyphs[shownRow[k] & 0xFF];
          }
          col_ = c;
        }
      }
      MoveTo(r, c, out);
      uint8_t attr = uint8_t(v >> 8);
      SetPen(PenFor(attr, frame.blink, frame.mono), out);
      bool hidden = mono && (attr & 0x77) == 0;   // black on black shows nothing
      out += hidden ? std::string(" ") : glyphs[v & 0xFF];
      shownRow[c] = v;
      col_ = c + 1;
      if (col_ >= caps_.cols) row_ = col_ = -1;   // the terminal may be waiting to wrap
      // Some terminals draw the symbols of codes 01h..1Fh two cells wide or
      // as pictures; the next cell is placed anew so nothing drifts.
      if (!hidden && IsSymbol(uint8_t(v))) row_ = col_ = -1;
    }
  }
  bool visible = frame.cursorVisible && frame.cursorRow >= 0 && frame.cursorRow < frame.rows &&
                 frame.cursorCol >= 0 && frame.cursorCol < frame.cols;
  if (visible) {
    if (caps_.cursorShape && cursorBlock_ != int(frame.cursorBlock)) {
      out += frame.cursorBlock ? "\x1b[1 q" : "\x1b[3 q";
      cursorBlock_ = frame.cursorBlock;
    }
    MoveTo(frame.cursorRow, frame.cursorCol, out);
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
  } else if (cursorVisible_ != 0) {
    out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
}

}  // namespace pc
