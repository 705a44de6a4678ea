#include "pc/video/renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/video/cp437.h"
#include "pc/video/host_line.h"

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

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// The PC's pictures for the control codes: some terminals draw them wide.
bool IsSymbol(uint8_t ch) { return (ch >= 0x01 && ch <= 0x1F) || ch == 0x7F; }

}  // namespace

void Renderer::SetCaps(const TerminalCaps& caps) {
  caps_ = caps;
  valid_ = false;
}

void Renderer::SetCharset(const TerminalCharset& charset) {
  charset_ = charset;
  valid_ = false;
}

void Renderer::PutGlyph(uint8_t code, bool hidden, std::string& out) {
  const TerminalCharset::Glyph& glyph = charset_.Of(hidden ? uint8_t(' ') : code);
  if (glyph.alternate != alternate_) {
    out += glyph.alternate ? charset_.Alternate().enter : charset_.Alternate().exit;
    alternate_ = glyph.alternate;
  }
  out += glyph.bytes;
}

void Renderer::LeaveAlternate(std::string& out) {
  if (!alternate_) return;
  out += charset_.Alternate().exit;
  alternate_ = false;
}

Renderer::Pen Renderer::BorderPen(int border) const {
  if (border < 0) return Pen{};
  // Only the background shows on blanks: the rest of the pen stays, so
  // that no reset is needed to get there.
  Pen pen = pen_;
  pen.bg = border & (caps_.colors < 16 && !caps_.trueColor ? 7 : 15);
  pen.reverse = pen.underline = false;
  return pen;
}

void Renderer::EraseOutside(int row, int col, int border, bool below, std::string& out) {
  MoveTo(row, col, out);
  SetPen(BorderPen(border), out);
  if (border < 0 || caps_.backColorErase) {
    // The terminal's own colour is what every terminal erases to.
    out += below ? "\x1b[J" : "\x1b[K";
    return;
  }
  for (int r = row; r < (below ? caps_.rows : row + 1); ++r) {
    MoveTo(r, r == row ? col : 0, out);
    out.append(size_t(caps_.cols - (r == row ? col : 0)), ' ');
    row_ = col_ = -1;  // at the last column, maybe waiting to wrap
  }
}

void Renderer::PaintOutside(const ScreenFrame& frame, int border, std::string& out) {
  const bool wider = caps_.cols > frame.cols, taller = caps_.rows > frame.rows;
  if (!wider && !taller) return;
  const bool borderChanged = border != shownBorder_;
  const std::string_view host = taller ? frame.hostLine : std::string_view();
  const bool hostChanged = host != shownHostLine_;
  if (wider) {
    for (int r = 0; r < frame.rows; ++r) {
      if (borderChanged || besideDirty_[size_t(r)]) EraseOutside(r, frame.cols, border, false, out);
      besideDirty_[size_t(r)] = 0;
    }
  }
  if (taller) {
    if (hostChanged || (borderChanged && host.empty())) {
      if (host.empty()) {
        EraseOutside(frame.rows, 0, border, false, out);
      } else {
        // The host's own text, in the terminal's own colours, on a row
        // cleared first (a text that fills the row leaves no room after it).
        MoveTo(frame.rows, 0, out);
        SetPen(Pen{}, out);
        out += "\x1b[2K";
        LeaveAlternate(out);
        out += HostLineText(host, caps_.cols, charset_);
        row_ = col_ = -1;  // the text's width is the terminal's to tell
      }
    }
    if (borderChanged && frame.rows + 1 < caps_.rows) EraseOutside(frame.rows + 1, 0, border, true, out);
  }
  shownBorder_ = border;
  shownHostLine_ = std::string(host);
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

bool Renderer::Erases(const Pen& pen) const {
  // Erased cells are neither underlined nor reversed, and take a colour of
  // the pen's only where the terminal says so.
  return caps_.eraseChars && !pen.reverse && !pen.underline && (pen.bg < 0 || caps_.backColorErase);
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
  bool reset = (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) || (pen_.underline && !pen.underline) ||
               (pen_.reverse && !pen.reverse) || (pen_.fg >= 0 && pen.fg < 0) || (pen_.bg >= 0 && pen.bg < 0);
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
    // A vertical move that keeps the column, then a horizontal one that
    // keeps the row, each the shortest of its kind.
    auto csi = [](std::string& m, int n, char final, bool omitOne) {
      m += "\x1b[";
      if (!(omitOne && n == 1)) AppendNumber(m, n);
      m += final;
    };
    std::string move;
    // Bytes as the terminal gets them: an LF goes out as CR LF.
    auto cost = [](const std::string& m) { return m.size() + size_t(std::count(m.begin(), m.end(), '\n')); };
    if (caps_.newlineReturns && row == row_ + 1 && row_ + 1 < caps_.rows) {
      // The next row's start (never on the last row, where an LF scrolls).
      std::string down = "\n";
      if (col > 0) csi(down, col, 'C', true);
      if (cost(down) < best.size()) best = down;
    }
    if (row != row_) {
      std::string absolute, relative;
      csi(absolute, row + 1, 'd', false);
      csi(relative, row > row_ ? row - row_ : row_ - row, row > row_ ? 'B' : 'A', true);
      move = relative.size() < absolute.size() ? relative : absolute;
    }
    if (col != col_) {
      std::string absolute, relative;
      if (col == 0 && caps_.carriageReturn) absolute = "\r";
      else csi(absolute, col + 1, 'G', false);
      if (col > col_) csi(relative, col - col_, 'C', true);
      else if (col_ - col <= 3) relative.assign(size_t(col_ - col), '\b');
      else csi(relative, col_ - col, 'D', false);
      move += relative.size() < absolute.size() ? relative : absolute;
    }
    if (move.size() < cost(best)) best = move;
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
        int g =
            gain[size_t(keepTo) + 1] - gain[size_t(keepFrom)] - (base[size_t(blankFrom + k)] - base[size_t(blankFrom)]);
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
  // Blanked cells take the pen's background on many terminals: beside the
  // screen they are to show the border colour, or the terminal's own. Where
  // they cannot, the part beside the screen is painted again afterwards.
  const bool repaintBeside = caps_.cols > cols && shownBorder_ >= 0 && !caps_.backColorErase;
  if (caps_.cols > cols) SetPen(repaintBeside ? Pen{} : BorderPen(shownBorder_), out);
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
    for (int r = bestBottom - k + 1; r <= bestBottom; ++r) dirty_[size_t(r)] = besideDirty_[size_t(r)] = 1;
  } else {
    for (int r = bestBottom; r >= bestTop + k; --r) {
      std::copy_n(&shown_[size_t(r - k) * width], width, &shown_[size_t(r) * width]);
      dirty_[size_t(r)] = dirty_[size_t(r - k)];
    }
    for (int r = bestTop; r < bestTop + k; ++r) dirty_[size_t(r)] = besideDirty_[size_t(r)] = 1;
  }
  if (!repaintBeside)
    for (int r = bestTop; r <= bestBottom; ++r) besideDirty_[size_t(r)] = 0;
  return true;
}

void Renderer::Render(const ScreenFrame& frame, std::string& out) {
  if (frame.cols > caps_.cols || frame.rows > caps_.rows) {
    if (!notice_ || !valid_) {
      LeaveAlternate(out);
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
  if (notice_ || frame.rows != shownRows_ || frame.cols != shownCols_ || frame.blink != shownBlink_ ||
      frame.mono != shownMono_)
    valid_ = false;
  notice_ = false;
  bool force = !valid_;
  if (force) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = {};
    row_ = col_ = 0;
    cursorVisible_ = cursorBlock_ = -1;
    if (charset_.UsesAlternate()) {
      // Whatever set the terminal was left in, it starts from its normal one.
      out += charset_.Alternate().enable;
      out += charset_.Alternate().exit;
    }
    alternate_ = false;
    shown_.assign(size_t(frame.rows) * size_t(frame.cols), 0);
    dirty_.assign(size_t(frame.rows), 0);
    besideDirty_.assign(size_t(frame.rows), 0);
    shownBorder_ = -1;
    shownHostLine_.clear();
    shownRows_ = frame.rows;
    shownCols_ = frame.cols;
    shownBlink_ = frame.blink;
    shownMono_ = frame.mono;
    valid_ = true;
  }
  bool mono = frame.mono || caps_.colors < 8;
  // Some terminals draw the symbols of codes 01h..1Fh two cells wide or as
  // pictures; the next cell is placed anew so nothing drifts. The other
  // sets show them by plain characters.
  const bool symbolsWide = charset_.Utf8();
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
        for (int k = col_; k < c && same; ++k) {
          uint8_t attr = uint8_t(shownRow[k] >> 8);
          bool hidden = mono && (attr & 0x77) == 0;
          same = PenFor(attr, frame.blink, frame.mono) == pen_ && !(symbolsWide && IsSymbol(uint8_t(shownRow[k]))) &&
                 charset_.Of(hidden ? uint8_t(' ') : uint8_t(shownRow[k])).alternate == alternate_;
        }
        if (same) {
          for (int k = col_; k < c; ++k) {
            uint8_t attr = uint8_t(shownRow[k] >> 8);
            PutGlyph(uint8_t(shownRow[k]), mono && (attr & 0x77) == 0, out);
          }
          col_ = c;
        }
      }
      uint8_t attr = uint8_t(v >> 8);
      bool hidden = mono && (attr & 0x77) == 0;  // black on black shows nothing
      const Pen pen = PenFor(attr, frame.blink, frame.mono);
      auto blank = [&](uint16_t cell) {
        return uint8_t(cell >> 8) == attr && (hidden || uint8_t(cell) == 0x20 || uint8_t(cell) == 0x00);
      };
      if (blank(v) && Erases(pen)) {
        // A run of blanks is erased in place, where that and the move past
        // it cost less than writing them.
        int run = 1;
        while (c + run < frame.cols && blank(cellAt(r, c + run))) ++run;
        int digits = run < 10 ? 1 : run < 100 ? 2 : 3;
        if (6 + 2 * digits < run) {
          MoveTo(r, c, out);
          SetPen(pen, out);
          out += "\x1b[";
          AppendNumber(out, run);
          out += 'X';
          for (int k = 0; k < run; ++k) shownRow[c + k] = cellAt(r, c + k);
          c += run - 1;
          continue;
        }
      }
      MoveTo(r, c, out);
      SetPen(pen, out);
      PutGlyph(uint8_t(v), hidden, out);
      shownRow[c] = v;
      col_ = c + 1;
      if (col_ >= caps_.cols) row_ = col_ = -1;  // the terminal may be waiting to wrap
      if (!hidden && symbolsWide && IsSymbol(uint8_t(v))) row_ = col_ = -1;
    }
  }
  PaintOutside(frame, mono || frame.border < 0 ? -1 : frame.border & 15, out);
  LeaveAlternate(out);
  bool visible = frame.cursorVisible && frame.cursorRow >= 0 && frame.cursorRow < frame.rows && frame.cursorCol >= 0 &&
                 frame.cursorCol < frame.cols;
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
