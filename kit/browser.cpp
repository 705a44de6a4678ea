/*
 * Shows a file on the whole screen as text or hex and moves through it by commands. Run draws,
 * reads a command and hands it to HandleCommand until that returns false. The view hangs on top_,
 * the file offset of the first row: the moves change it, LastTop bounds it, and Draw walks the
 * rows afresh from it. In the text view a row is one piece from FileWindow, and line_ follows
 * top_, with 0 for a number not known. Open comes first, since it resets the view and the name.
 */
#include "kit/browser.h"

#include <algorithm>
#include <cstdio>

#include "kit/command_table.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/line_editor.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/errors.h"
#include "pc/video/video.h"

namespace kit {

namespace {
constexpr int kTabWidth = 8;
constexpr int kHexBytes = 16;
constexpr int kSideStep = 40;
// A file up to this size has its line number counted after a jump.
constexpr uint32_t kCountLinesUpTo = 16u << 20;
// Sideways scrolling reaches the end of the longest piece, tabs expanded.
constexpr int kMaxSideways = int(FileWindow::kMaxPiece) * kTabWidth;

const char kHint[] = " Esc Quit  F Find  B Back  N Next  G Go to  H Hex/Text  \x18\x19 PgUp PgDn Home End \x1B\x1A ";

std::string Hex8(uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08X", unsigned(v));
  return b;
}

// "0x1F0", "1F0h" and "$1F0" are offsets; anything else a decimal number.
bool ParsePlace(std::string_view text, bool& isOffset, uint64_t& value) {
  std::string t = UpperCase(Trim(text));
  isOffset = false;
  int base = 10;
  if (t.rfind("0X", 0) == 0) {
    // Only one marker is taken off, so "0x1F0h" fails later: its H is no digit.
    t = t.substr(2), base = 16, isOffset = true;
  } else if (!t.empty() && t[0] == '$') {
    t = t.substr(1), base = 16, isOffset = true;
  } else if (!t.empty() && t.back() == 'H') {
    t.pop_back(), base = 16, isOffset = true;
  }
  // Ten digits cannot overflow the 64-bit sum in either base, so one range check at the end is
  // enough.
  if (t.empty() || t.size() > 10) return false;
  value = 0;
  for (char c : t) {
    // 99 stands for no digit and fails in both bases; in a decimal number A to F fail too.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    if (d >= base) return false;
    value = value * uint64_t(base) + uint64_t(d);
  }
  return value <= 0xFFFFFFFFull;
}
}  // namespace

std::string ExpandTabs(std::string_view piece, std::vector<uint32_t>* byteOf) {
  std::string out;
  out.reserve(piece.size());
  if (byteOf) byteOf->clear();
  for (uint32_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == '\t') {
      // A tab fills at least one column: after 3 columns it goes to 8, after 8 to 16.
      size_t to = (out.size() / kTabWidth + 1) * kTabWidth;
      while (out.size() < to) {
        out.push_back(' ');
        if (byteOf) byteOf->push_back(i);
      }
    } else {
      out.push_back(piece[i]);
      if (byteOf) byteOf->push_back(i);
    }
  }
  return out;
}

// A walk through much of a large file says so on the bottom row and stops
// at Esc.
void Browser::Busy(std::string_view what) {
  int h = ScreenHeight(), w = ScreenWidth();
  FillCells(h, 1, w, ' ', colors_.message);
  WriteAt(CutTo(std::string(what) + " (Esc stops) ", size_t(w)), h, 1, colors_.message);
  // The walk that follows runs before the next Draw, so the notice has to be flushed here.
  pc::FlushScreen();
}

uint16_t Browser::Open(std::string_view dosName) {
  file_.SetStopCheck([] {
    // Only Esc is taken; any other key typed meanwhile stays for later.
    pc::PollInput();
    pc::FlushIfDue();
    uint16_t key = 0;
    if (!pc::PeekKey(key) || key != key::kEsc) return false;
    pc::ReadKey();
    return true;
  });
  name_ = UpperCase(dosName);
  // The pattern is kept, so a repeated search in a newly opened file starts from its top.
  hex_ = false, top_ = 0, line_ = 1, hscroll_ = 0, matched_ = false;
  return file_.Open(dosName);
}

int Browser::Rows() const { return std::max(1, ScreenHeight() - 2); }

// The largest top_ that still fills the screen, or 0 for a short file. With 23 rows, 1000 bytes of
// hex make 63 rows, so the last top is 40 * 16 = 640. Text steps back from the piece with the last
// byte, so the number of steps depends on the screen height and not on the file size.
uint32_t Browser::LastTop() {
  const uint32_t size = file_.Size();
  if (size == 0) return 0;
  if (hex_) {
    uint64_t rows = (uint64_t(size) + kHexBytes - 1) / kHexBytes;
    return rows > uint64_t(Rows()) ? uint32_t((rows - Rows()) * kHexBytes) : 0;
  }
  uint32_t top = file_.PieceHolding(size - 1);
  for (int i = 1; i < Rows() && top > 0; ++i) top = file_.PrevPiece(top);
  return top;
}

// The line number of the top row, counted where that is cheap.
void Browser::LearnLine() {
  line_ = 0;
  if (hex_ || file_.Size() > kCountLinesUpTo) return;
  uint32_t n = 1;
  std::string bytes = file_.Bytes(0, top_);
  // A piece that continues a long line adds no LF and so shares that line's number. With two LFs
  // before top_ the result is 3.
  n += uint32_t(std::count(bytes.begin(), bytes.end(), '\n'));
  line_ = n;
}

void Browser::LineDown() {
  if (top_ >= LastTop()) return;
  if (hex_) {
    top_ += kHexBytes;
    return;
  }
  uint32_t next = file_.NextPiece(top_);
  // The number goes up only when the next row starts after an LF, not when it continues a long
  // line. An unknown number stays unknown.
  if (line_ != 0 && next > 0 && file_.At(next - 1) == '\n') ++line_;
  top_ = next;
}

void Browser::LineUp() {
  if (top_ == 0) return;
  if (hex_) {
    top_ = top_ >= kHexBytes ? top_ - kHexBytes : 0;
    return;
  }
  // This looks at the byte before the old top_, so it must run before top_ moves. The test for
  // more than 1 also leaves an unknown 0 alone.
  if (line_ > 1 && file_.At(top_ - 1) == '\n') --line_;
  top_ = file_.PrevPiece(top_);
}

void Browser::GoFirst() {
  top_ = 0;
  // The first line needs no counting, so the number is known again here even in a file too large
  // for LearnLine.
  line_ = 1;
}

void Browser::GoLast() {
  top_ = LastTop();
  LearnLine();
}

// Puts the row holding `offset` in view: where it is, if on the screen,
// else at the top.
void Browser::ShowOffset(uint32_t offset) {
  uint32_t row = hex_ ? offset - offset % kHexBytes : file_.PieceHolding(offset);
  uint32_t p = top_;
  bool shown = false;
  // Walks the rows just as Draw does, so "shown" means what the user sees.
  for (int i = 0; i < Rows() && p < file_.Size(); ++i) {
    if (p == row) shown = true;
    p = hex_ ? p + kHexBytes : file_.NextPiece(p);
  }
  if (!shown) {
    // Near the end the row lands below the top, because the last page is kept full.
    top_ = std::min(row, LastTop());
    if (!hex_) LearnLine();
  }
  if (!hex_) {
    std::vector<uint32_t> byteOf;
    ExpandTabs(file_.Piece(row), &byteOf);
    // byteOf never decreases, so the binary search finds the first column of the byte; for a tab
    // that is the first of its blanks.
    int col = int(std::lower_bound(byteOf.begin(), byteOf.end(), offset - row) - byteOf.begin());
    int width = ScreenWidth();
    // Scrolls only if the match sticks out at a side, and then puts it a quarter of the width in:
    // column 200 on an 80-column screen gives hscroll_ 180.
    if (col < hscroll_ || col + int(matchLen_) > hscroll_ + width) hscroll_ = std::max(0, col - width / 4);
  }
}

bool Browser::Ask(std::string_view prompt, std::string& text) {
  int h = ScreenHeight(), w = ScreenWidth();
  FillCells(h, 1, w, ' ', colors_.prompt);
  LineEditColors c{colors_.prompt, colors_.status, colors_.status};
  LineEditOptions o;
  int fieldCol = int(prompt.size()) + 1;
  uint16_t command = EditLine(text, prompt, h, 1, 79, w - fieldCol, c, o);
  HideCursor();
  // Any other command that ends the line editor counts as a cancel, and callers then leave the
  // view as it is.
  return command == cmd::kSelect || command == cmd::kMouse;
}

void Browser::Message(std::string_view text) { message_ = std::string(text); }

void Browser::Search(bool forward, bool askText) {
  // A repeat with no pattern yet has to ask as well.
  if (askText || pattern_.empty()) {
    std::string text = pattern_;
    if (!Ask(forward ? " Find: " : " Find backward: ", text) || text.empty()) return;
    pattern_ = text;
    forward_ = forward;
  }
  forward = forward_;
  // Forward goes on one byte past the start of the last match, so a match at 100 is not found
  // again: the search runs from 101.
  uint32_t from = matched_ ? (forward ? matchAt_ + 1 : matchAt_) : top_;
  if (!forward && !matched_) from = top_;
  uint32_t at = 0;
  Busy(" Searching for \"" + CutTo(pattern_, 40) + "\" ...");
  if (!file_.Find(pattern_, from, forward, true, at)) {
    Message(file_.Stopped() ? std::string(" SEARCH STOPPED ") : " \"" + CutTo(pattern_, 40) + "\" NOT FOUND ");
    // The earlier match stays, so its highlight and the place for the next search are not lost.
    return;
  }
  matched_ = true;
  matchAt_ = at;
  // Set before ShowOffset, which uses the length to decide on sideways scrolling.
  matchLen_ = uint32_t(pattern_.size());
  ShowOffset(at);
}

void Browser::Goto() {
  std::string text;
  if (!Ask(hex_ ? " Go to offset (0x1F0 or 1F0h: hex): " : " Go to line, or offset as 0x1F0 or 1F0h: ", text)) return;
  bool isOffset = false;
  uint64_t value = 0;
  if (!ParsePlace(text, isOffset, value)) {
    Message(" NOT A LINE NUMBER OR OFFSET ");
    return;
  }
  if (hex_ || isOffset) {
    // Nothing is cut off here, as ParsePlace refuses values above 0xFFFFFFFF. In the hex view a
    // plain number is a decimal offset, not a line.
    uint32_t offset = uint32_t(value);
    // An empty file has no last byte, and the size - 1 below would wrap.
    if (file_.Size() == 0) return;
    if (offset >= file_.Size()) {
      Message(" PAST THE END OF THE FILE ");
      offset = file_.Size() - 1;
    }
    uint32_t row = hex_ ? offset - offset % kHexBytes : file_.PieceHolding(offset);
    top_ = std::min(row, LastTop());
    if (!hex_) LearnLine();
    return;
  }
  uint32_t start = 0;
  Busy(" Counting lines ...");
  if (!file_.LineStart(uint32_t(std::max<uint64_t>(value, 1)), start)) {
    if (file_.Stopped()) {
      Message(" STOPPED ");
      // A stopped count returns before top_ is touched, so the view stays where it was.
      return;
    }
    Message(" PAST THE END OF THE FILE ");
  }
  top_ = std::min(start, LastTop());
  LearnLine();
  hscroll_ = 0;
}

bool Browser::HandleCommand(uint16_t command) {
  // A message thus lasts until the next command.
  message_.clear();
  switch (command) {
    case cmd::kQuit: return false;
    case cmd::kDown: LineDown(); break;
    case cmd::kUp: LineUp(); break;
    case cmd::kPageDown:
      // A page is made of single steps, so line_ stays right and the stop at LastTop holds.
      for (int i = 0; i < Rows(); ++i) LineDown();
      break;
    case cmd::kPageUp:
      for (int i = 0; i < Rows(); ++i) LineUp();
      break;
    case cmd::kFirst: GoFirst(); break;
    case cmd::kLast: GoLast(); break;
    case cmd::kLeft: hscroll_ = std::max(0, hscroll_ - 1); break;
    case cmd::kRight: hscroll_ = std::min(kMaxSideways, hscroll_ + 1); break;
    case cmd::kWordLeft: hscroll_ = std::max(0, hscroll_ - kSideStep); break;
    case cmd::kWordRight: hscroll_ = std::min(kMaxSideways, hscroll_ + kSideStep); break;
    case cmd::kHome: hscroll_ = 0; break;
    case cmd::kFind: Search(true, true); break;
    case cmd::kFindBack: Search(false, true); break;
    case cmd::kFindNext: Search(forward_, false); break;
    case cmd::kGoto: Goto(); break;
    case cmd::kHexToggle: {
      // The same place in the other view.
      uint32_t at = matched_ ? matchAt_ : top_;
      // Flipped first, because LastTop and ShowOffset work by the new view.
      hex_ = !hex_;
      hscroll_ = 0;
      if (hex_) {
        // Hex rows start at multiples of 16: a top of 37 becomes 32.
        top_ = std::min(top_ - top_ % kHexBytes, LastTop());
      } else {
        top_ = std::min(file_.PieceHolding(top_), LastTop());
        LearnLine();
      }
      if (matched_) ShowOffset(at);
      break;
    }
    case cmd::kMouse: {
      int middle = 1 + ScreenHeight() / 2;
      // With 25 rows, rows 1 to 12 page up and 13 to 25 page down. The nested call gets a paging
      // command, so it goes no deeper.
      return HandleCommand(MouseRow() < middle ? cmd::kPageUp : cmd::kPageDown);
    }
    default: break;
  }
  // A message from the command itself goes before the read error.
  if (file_.ReadError() != 0 && message_.empty()) Message(" THE FILE CANNOT BE READ WHOLE ");
  return true;
}

void Browser::DrawHeader() {
  int w = ScreenWidth();
  std::string right;
  uint32_t size = file_.Size();
  if (hex_) {
    right = "Offset " + Hex8(top_);
  } else {
    right = line_ != 0 ? "Line " + NumberText(line_) : "Byte " + NumberText(top_);
    right += "  Col " + NumberText(hscroll_ + 1);
  }
  // How far the view's last row has come.
  uint64_t end = top_;
  if (size > 0) {
    uint32_t p = top_;
    for (int i = 0; i < Rows() && p < size; ++i) p = hex_ ? p + kHexBytes : file_.NextPiece(p);
    // The last hex row may reach past the end of the file, which would give more than 100%.
    end = std::min<uint64_t>(p, size);
  }
  // The product needs the 64-bit end, since a 32-bit one would overflow beyond about 42 MB. An
  // empty file avoids the division by zero.
  int percent = size == 0 ? 100 : int(end * 100 / size);
  right += "  " + PadLeft(NumberText(percent), 3) + "% ";
  std::string left = " " + name_ + "  " + NumberText(size) + " bytes";
  if (size == 0) left += "  (empty)";
  int room = w - int(right.size());
  FillCells(1, 1, w, ' ', colors_.status);
  // Leaves a blank between the two parts: with room 50 the name gets 49 columns and the right part
  // starts at 51.
  WriteAt(CutTo(left, size_t(std::max(0, room - 1))), 1, 1, colors_.status);
  WriteAt(right, 1, room + 1, colors_.status);
}

void Browser::DrawTextRow(int row, uint32_t start) {
  int w = ScreenWidth();
  FillCells(row, 1, w, ' ', colors_.text);
  std::vector<uint32_t> byteOf;
  std::string cols = ExpandTabs(file_.Piece(start), &byteOf);
  for (int c = 0; c < w && hscroll_ + c < int(cols.size()); ++c) {
    size_t i = size_t(hscroll_ + c);
    // Maps the column back to its file offset, so a tab inside a match is lit over its whole
    // width.
    uint32_t at = start + byteOf[i];
    bool hit = matched_ && at >= matchAt_ && at < matchAt_ + matchLen_;
    FillCells(row, c + 1, 1, uint8_t(cols[i]), hit ? colors_.found : colors_.text);
  }
}

void Browser::DrawHexRow(int row, uint32_t offset) {
  int w = ScreenWidth();
  FillCells(row, 1, w, ' ', colors_.text);
  std::string bytes = file_.Bytes(offset, kHexBytes);
  WriteAt(Hex8(offset), row, 1, colors_.text);
  static const char kDigits[] = "0123456789ABCDEF";
  // A short last row has fewer than 16 bytes; the fill above leaves the rest blank.
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = uint8_t(bytes[i]);
    bool hit = matched_ && offset + i >= matchAt_ && offset + i < matchAt_ + matchLen_;
    uint8_t attr = hit ? colors_.found : colors_.text;
    // Byte 0 stands at column 11, byte 7 at 32, byte 8 at 36 after the extra gap, and byte 15 at
    // 57, clear of the glyphs from 62 on.
    int col = 11 + int(i) * 3 + (i >= 8 ? 1 : 0);
    FillCells(row, col, 1, uint8_t(kDigits[b >> 4]), attr);
    FillCells(row, col + 1, 1, uint8_t(kDigits[b & 15]), attr);
    FillCells(row, 62 + int(i), 1, b, attr);
  }
}

void Browser::Draw() {
  int h = ScreenHeight(), w = ScreenWidth();
  DrawHeader();
  uint32_t p = top_;
  const uint32_t size = file_.Size();
  for (int r = 0; r < Rows(); ++r) {
    int row = r + 2;
    if (p >= size) {
      // Rows past the end are blanked, or text from the previous view would remain.
      FillCells(row, 1, w, ' ', colors_.text);
      continue;
    }
    if (hex_) {
      DrawHexRow(row, p);
      p += kHexBytes;
    } else {
      DrawTextRow(row, p);
      p = file_.NextPiece(p);
    }
  }
  FillCells(h, 1, w, ' ', message_.empty() ? colors_.prompt : colors_.message);
  WriteAt(CutTo(message_.empty() ? std::string(kHint) : message_, size_t(w)), h, 1,
          message_.empty() ? colors_.prompt : colors_.message);
}

bool Browser::Run(const PageColors& colors) {
  colors_ = colors;
  SavedArea saved;
  // Saved before the first Draw, so a failure leaves the screen untouched.
  if (!saved.Save(1, 1, ScreenWidth(), ScreenHeight())) return false;
  CursorShape cursor = GetCursorShape();
  HideCursor();
  const CommandTable& table = Commands(TableKind::Browser);
  for (;;) {
    Draw();
    uint16_t key = 0;
    if (!HandleCommand(ReadCommand(table, key))) break;
  }
  saved.Restore();
  SetCursorShape(cursor);
  return true;
}

uint16_t BrowseFile(std::string_view dosName, const PageColors& colors, std::string_view title) {
  Browser browser;
  if (uint16_t err = browser.Open(dosName)) return err;
  // Must follow Open, which sets the name to the file's own.
  if (!title.empty()) browser.SetTitle(title);
  return browser.Run(colors) ? pc::kDosOk : pc::kNotEnoughMemory;
}

}  // namespace kit
