// Just enough of a terminal to replay what the renderer sends: cursor
// moves, SGR, erasing, the VT100 line-drawing set and text in UTF-8 or in
// an 8-bit set, with the pen of every cell written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace pc::testing {

// Feed walks the bytes and hands text to Put and CSI sequences to Csi; tests then look at the
// cells and the public fields. Cursor, pen and character sets carry over from one Feed to the
// next, but an escape sequence must arrive whole in one call. A failed ASSERT leaves just the
// method it is in, so Feed goes on after a failure in Put or Csi.
class FakeTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    std::string pen = "-/-";
    // Glyphs put here since the last erase; a line insert or delete moves the count along with the
    // cell.
    int writes = 0;
  };
  FakeTerminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(size_t(rows * cols)) {}

  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      if (c == '\x1b') {
        ASSERT_LT(i + 1, s.size());
        if (s[i + 1] == '(' || s[i + 1] == ')') {
          // Designates G0 or G1: "0" the line-drawing set, "B" ASCII.
          ASSERT_LT(i + 2, s.size());
          (s[i + 1] == '(' ? g0Lines_ : g1Lines_) = s[i + 2] == '0';
          i += 3;
          continue;
        }
        ASSERT_EQ(s[i + 1], '[') << "only CSI and charset designations expected";
        // Parameters and intermediate bytes lie below 40h, so the first byte in 40h..7Eh ends the
        // sequence: "\x1b[1 q" gives "1 " and the final 'q'.
        size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
        ASSERT_LT(j, s.size());
        Csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
        continue;
      }
      if (c == '\b' || c == '\r') {
        col = c == '\r' ? 0 : std::max(0, col - 1);
        pendingWrap_ = false;
        ++i;
        continue;
      }
      if (c == '\n') {
        // A line end as the line discipline sends it: CR LF.
        ASSERT_LT(row + 1, rows_) << "a line feed on the last row scrolls";
        ++row;
        col = 0;
        pendingWrap_ = false;
        ++i;
        continue;
      }
      if (c == 0x07) {  // the bell
        ++bells;
        ++i;
        continue;
      }
      if (c == 0x0E || c == 0x0F) {
        shifted_ = c == 0x0E;
        ++i;
        continue;
      }
      ASSERT_GE(c, 0x20) << "control byte " << int(c) << " sent as text";
      size_t len = 1;
      if (utf8) {
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
      }
      std::string glyph = s.substr(i, len);
      // Line drawing replaces single bytes below 80h; longer UTF-8 characters pass through even
      // while the set is active.
      if (len == 1 && c < 0x80 && (shifted_ ? g1Lines_ : g0Lines_)) glyph = LineDrawing(char(c));
      Put(glyph);
      i += len;
    }
  }
  const Cell& At(int r, int c) const { return cells_[size_t(r * cols_ + c)]; }
  Cell& At(int r, int c) { return cells_[size_t(r * cols_ + c)]; }
  // Row `r` as text, glyph after glyph.
  std::string Row(int r) const {
    std::string text;
    // A glyph listed in `wide` leaves the cell to its right as it was, and that cell's text
    // appears here too.
    for (int c = 0; c < cols_; ++c) text += At(r, c).glyph;
    return text;
  }
  bool InLineDrawing() const { return shifted_ ? g1Lines_ : g0Lines_; }
  // What the VT100 line-drawing set shows for `c`.
  static std::string LineDrawing(char c) {
    switch (c) {
      case 'q': return "─";
      case 'x': return "│";
      case 'l': return "┌";
      case 'k': return "┐";
      case 'm': return "└";
      case 'j': return "┘";
      case 't': return "├";
      case 'u': return "┤";
      case 'v': return "┴";
      case 'w': return "┬";
      case 'n': return "┼";
      case 'a': return "▒";
      case '0': return "█";
      case 'f': return "°";
      case 'g': return "±";
      case '~': return "·";
      case '`': return "◆";
      default: return std::string(1, c);
    }
  }

  bool utf8 = true;            // else every byte is a character of its own
  bool backColorErase = true;  // erased cells take the pen's background
  bool cursorVisible = true;
  int row = 0, col = 0;
  std::set<std::string> wide;  // glyphs this terminal draws two cells wide
  std::string cursorShape;
  int scrolls = 0;  // scroll regions set
  int bells = 0;

 private:
  // The order is fixed, so a test can compare the text: SGR 1;34;107 after a reset gives "34/107
  // bold".
  std::string PenText() const {
    std::string p = fg_ + "/" + bg_;
    if (bold_) p += " bold";
    if (underline_) p += " underline";
    if (blink_) p += " blink";
    if (reverse_) p += " reverse";
    return p;
  }
  Cell Erased() const { return Cell{" ", "-/" + (backColorErase ? bg_ : std::string("-")), 0}; }
  void Put(const std::string& glyph) {
    // The wrap is delayed: a glyph in the last column leaves the cursor there, and the next glyph
    // first goes to the following row. On the last row that fails the check below, as text doesn't
    // scroll the screen here.
    if (pendingWrap_) {
      col = 0;
      ++row;
      pendingWrap_ = false;
    }
    ASSERT_LT(row, rows_) << "wrote below the last row";
    Cell& cell = At(row, col);
    cell.glyph = glyph;
    cell.pen = PenText();
    ++cell.writes;
    if (wide.count(glyph) && col + 1 < cols_) ++col;  // drawn two cells wide
    if (++col == cols_) {
      col = cols_ - 1;
      pendingWrap_ = true;
    }
  }
  void Csi(const std::string& params, char final) {
    std::vector<int> p;
    std::string n;
    // "?" DEC modes; ">" and "<" the keyboard protocol of some terminals.
    bool privateMode = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<');
    bool decMode = privateMode && params[0] == '?';
    if (final == 'u') return;  // the keyboard protocol: nothing on the screen
    for (char ch : params.substr(privateMode ? 1 : 0)) {
      if (ch == ';') {
        p.push_back(n.empty() ? 0 : std::stoi(n));
        n.clear();
      } else if (ch != ' ') {
        n += ch;
      }
    }
    // An omitted number is read as 0 and `p` ends up with at least one entry, so p[0] can be read
    // below without a check: "" gives {0}, ";3" gives {0, 3}.
    p.push_back(n.empty() ? 0 : std::stoi(n));
    // A sequence that gets this far, even a colour change, cancels a delayed wrap, so the next
    // glyph overwrites the last column unless the cursor is moved first.
    pendingWrap_ = false;
    switch (final) {
      case 'H':
        // Terminal positions start at 1, and 0 means 1. The row isn't held to the screen here,
        // unlike in 'd', so Put reports a row past the end.
        row = std::max(p[0], 1) - 1;
        col = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
        break;
      case 'A': row = std::max(0, row - std::max(p[0], 1)); break;
      case 'B': row = std::min(rows_ - 1, row + std::max(p[0], 1)); break;
      case 'C': col = std::min(cols_ - 1, col + std::max(p[0], 1)); break;
      case 'D': col = std::max(0, col - std::max(p[0], 1)); break;
      case 'G': col = std::min(cols_, std::max(p[0], 1)) - 1; break;
      case 'd': row = std::min(rows_, std::max(p[0], 1)) - 1; break;
      case 'J':
        if (p[0] == 2) {
          for (auto& cell : cells_) cell = Erased();
        } else {
          ASSERT_EQ(p[0], 0) << "only ED 0 and 2 expected";
          for (int c = col; c < cols_; ++c) At(row, c) = Erased();
          for (int r = row + 1; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) At(r, c) = Erased();
        }
        break;
      case 'K':
        ASSERT_TRUE(p[0] == 0 || p[0] == 2) << "only EL 0 and 2 expected";
        for (int c = p[0] == 2 ? 0 : col; c < cols_; ++c) At(row, c) = Erased();
        break;
      case 'X':
        for (int c = col; c < std::min(cols_, col + std::max(p[0], 1)); ++c) At(row, c) = Erased();
        break;
      case 'h':
        if (decMode && p[0] == 25) cursorVisible = true;
        break;
      case 'l':
        if (decMode && p[0] == 25) cursorVisible = false;
        break;
      // Kept with its intermediate space: "\x1b[1 q" leaves "1 ".
      case 'q': cursorShape = params; break;
      case 'r':
        // On a screen of 25 rows "5;20" makes rows 4..19 the region, counted from 0, while a bare
        // "r" restores the whole screen and isn't counted in `scrolls`. Either way the cursor goes
        // home.
        top_ = params.empty() ? 0 : std::max(p[0], 1) - 1;
        bottom_ = p.size() > 1 ? std::min(p[1], rows_) - 1 : rows_ - 1;
        row = col = 0;
        if (!params.empty()) ++scrolls;
        break;
      case 'M':
      case 'L': {
        ASSERT_GE(row, top_) << "line insert or delete outside the scroll region";
        ASSERT_LE(row, bottom_) << "line insert or delete outside the scroll region";
        int k = std::min(std::max(p[0], 1), bottom_ - row + 1);
        // One row per turn. Deleting copies from the cursor down and inserting from the bottom up,
        // so that a row is read before it is overwritten.
        for (int i = 0; i < k; ++i) {
          if (final == 'M') {
            for (int r = row; r < bottom_; ++r)
              for (int c = 0; c < cols_; ++c) At(r, c) = At(r + 1, c);
          } else {
            for (int r = bottom_; r > row; --r)
              for (int c = 0; c < cols_; ++c) At(r, c) = At(r - 1, c);
          }
          // The freed row is erased with the current pen's background, so the pen set before a
          // scroll matters.
          int blank = final == 'M' ? bottom_ : row;
          for (int c = 0; c < cols_; ++c) At(blank, c) = Erased();
        }
        col = 0;
        break;
      }
      case 'm':
        for (size_t i = 0; i < p.size(); ++i) {
          int v = p[i];
          if (v == 0) {
            fg_ = bg_ = "-";
            bold_ = underline_ = blink_ = reverse_ = false;
          } else if (v == 1) bold_ = true;
          else if (v == 4) underline_ = true;
          else if (v == 5) blink_ = true;
          else if (v == 7) reverse_ = true;
          else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg_ = std::to_string(v);
          else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg_ = std::to_string(v);
          else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            // True colour uses five parameters; skipping the other four keeps them from being read
            // as codes of their own. 38;2;170;0;0 sets the foreground to "170,0,0".
            std::string rgb =
                std::to_string(p[i + 2]) + "," + std::to_string(p[i + 3]) + "," + std::to_string(p[i + 4]);
            (v == 38 ? fg_ : bg_) = rgb;
            i += 4;
          } else {
            ADD_FAILURE() << "unexpected SGR " << v;
          }
        }
        break;
      default: ADD_FAILURE() << "unexpected CSI final " << final;
    }
  }
  int rows_, cols_;
  std::vector<Cell> cells_;
  bool pendingWrap_ = false;
  // Reads rows_, which must stay declared above it, as members are initialised in declaration
  // order.
  int top_ = 0, bottom_ = rows_ - 1;  // the scroll region
  std::string fg_ = "-", bg_ = "-";
  bool bold_ = false, underline_ = false, blink_ = false, reverse_ = false;
  // Both sets start as ASCII with G0 in use, so SO changes nothing until G1 is designated.
  bool g0Lines_ = false, g1Lines_ = false, shifted_ = false;
};

}  // namespace pc::testing
