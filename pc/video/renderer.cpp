#include "pc/video/renderer.h"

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
  if (row == row_ && col_ >= 0 && col > col_) {
    out += "\x1b[";
    if (col - col_ > 1) AppendNumber(out, col - col_);
    out += 'C';
  } else {
    out += "\x1b[";
    if (row || col) {
      AppendNumber(out, row + 1);
      if (col) {
        out += ';';
        AppendNumber(out, col + 1);
      }
    }
    out += 'H';
  }
  row_ = row;
  col_ = col;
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
  for (int r = 0; r < frame.rows; ++r) {
    uint16_t* shownRow = &shown_[size_t(r) * size_t(frame.cols)];
    for (int c = 0; c < frame.cols; ++c) {
      uint16_t v = cellAt(r, c);
      if (!force && v == shownRow[c]) continue;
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
