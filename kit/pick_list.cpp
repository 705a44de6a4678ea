/*
 * Keeps a pick list's position, marks and drawing, and runs the loop that turns commands into
 * moves. Items count from 1, while rows, columns and the indexes into the marks count from 0, so
 * most arithmetic here shifts by one. Changes to the count, the current item or the layout go
 * through KeepInView, which settles the top row. The public setters leave drawing to their caller;
 * MoveCurrent also redraws and tells the change handler. Process offers a command to HandleMove
 * first and deals itself with what that refuses.
 */
#include "kit/pick_list.h"

#include <algorithm>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/strings.h"
#include "kit/window_cells.h"
#include "kit/window_colors.h"
#include "pc/video/video.h"

namespace kit {

PickList::PickList() : table_(&Commands(TableKind::PickList)) { SetPointerTable(table_); }
PickList::~PickList() = default;

void PickList::Init(const CellRect& frame, const ColorSet& colors, uint16_t windowOptions, int itemWidth,
                    uint16_t items, TextProvider provider, Arrangement arrangement) {
  Window::Init(frame, colors, windowOptions);
  provider_ = std::move(provider);
  arrangement_ = arrangement;
  itemWidth_ = std::max(itemWidth, kMinItemWidth);
  count_ = 0;
  current_ = 0;
  topRow_ = 0;
  hOffset_ = 0;
  marks_.clear();
  // Comes last because it settles the view from the fields reset above; with items present it also
  // lifts the current item from 0 to 1.
  SetItemCount(items);
}

void PickList::SetItemCount(uint16_t items) {
  count_ = items;
  // Marks only shrink here. A vector shorter than the count is normal: Marked reads the absent
  // ones as unmarked, and SetMarked grows it when needed.
  if (marks_.size() > count_) marks_.resize(count_);
  if (count_ == 0) {
    current_ = 0;
    topRow_ = 0;
  } else {
    current_ = std::clamp<uint16_t>(current_, 1, count_);
  }
  KeepInView();
}

void PickList::SetItemWidth(int width) {
  itemWidth_ = std::max(width, kMinItemWidth);
  // The limit depends on the new width, so the offset is cut back only after the width is set.
  hOffset_ = std::min(hOffset_, MaxColumnOffset());
  KeepInView();
}

void PickList::SetArrangement(Arrangement arrangement) {
  arrangement_ = arrangement;
  hOffset_ = 0;
  KeepInView();
}

// Never below 1, since Columns and ItemAt divide by it. A single column takes the whole interior,
// however wide its items are.
int PickList::CellWidth() const {
  int mark = marking_ ? int(markText_.size()) : 0;
  if (arrangement_ == Arrangement::SingleColumn) return std::max(Interior().Width(), 1);
  return mark + itemWidth_;
}

int PickList::Columns() const {
  if (arrangement_ == Arrangement::SingleColumn) return 1;
  // With an interior of 40, items of 12 and a mark text of 2, a cell is 14 wide and two columns
  // fit. An item wider than the interior still gets one column.
  return std::max(1, Interior().Width() / CellWidth());
}

int PickList::VisibleRows() const { return std::max(1, Interior().Height()); }

int PickList::MaxColumnOffset() const {
  if (arrangement_ != Arrangement::SingleColumn) return 0;
  int mark = marking_ ? int(markText_.size()) : 0;
  // Mark text and item scroll together: 2 + 60 characters in an interior of 40 leave 22 to scroll.
  return std::max(0, mark + itemWidth_ - Interior().Width());
}

// Rows count from 0: with three columns, items 1 to 3 are in row 0 and item 4 is in row 1.
long PickList::RowOf(uint16_t item) const { return item == 0 ? 0 : long(item - 1) / Columns(); }

uint16_t PickList::FirstShown() const {
  if (count_ == 0) return 0;
  return uint16_t(std::min<long>(topRow_ * Columns() + 1, count_));
}

// Scrolls no further than the current item needs. With 50 items in one column, 10 rows in view and
// the top at 0, item 25 is in row 24, so the top becomes 15.
void PickList::KeepInView() {
  long rows = count_ == 0 ? 0 : RowOf(count_) + 1;
  long visible = VisibleRows();
  long row = RowOf(current_);
  if (row < topRow_) topRow_ = row;
  if (row >= topRow_ + visible) topRow_ = row - visible + 1;
  // No empty rows below the last item while earlier ones are out of view.
  topRow_ = std::clamp<long>(topRow_, 0, std::max<long>(0, rows - visible));
}

void PickList::Reshaped() {
  hOffset_ = std::min(hOffset_, MaxColumnOffset());
  KeepInView();
}

uint16_t PickList::ItemAt(int col, int row) const {
  CellRect in = Interior();
  if (count_ == 0 || !in.Contains(col, row)) return 0;
  int column = (col - in.x1) / CellWidth();
  // Cells left over to the right of the last full column belong to no item.
  if (column >= Columns()) return 0;
  // With the top at row 2 and three columns, the second cell of the second visible row has index
  // (2 + 1) * 3 + 1 = 10, which is item 11.
  long index = (topRow_ + (row - in.y1)) * Columns() + column;
  return index < count_ ? uint16_t(index + 1) : 0;
}

// Neither redraws nor calls the change handler, unlike MoveCurrent.
void PickList::SetCurrent(uint16_t item) {
  if (count_ == 0) return;
  current_ = std::clamp<uint16_t>(item, 1, count_);
  KeepInView();
}

void PickList::EnableMarking(std::string_view markText) {
  marking_ = true;
  markText_ = std::string(markText);
  // The mark text widens the cells of a multi-column list, so fewer columns may fit and the
  // current item may change rows.
  KeepInView();
}

bool PickList::Marked(uint16_t item) const { return item >= 1 && item <= marks_.size() && marks_[item - 1]; }

bool PickList::SetMarked(uint16_t item, bool on) {
  if (item < 1 || item > count_) return false;
  // Markable is asked only when a mark is set; taking one away cannot be refused.
  if (on && !Markable(item)) return false;
  if (marks_.size() < count_) marks_.resize(count_, false);
  marks_[item - 1] = on;
  return true;
}

bool PickList::ToggleMark(uint16_t item) { return SetMarked(item, !Marked(item)); }

void PickList::MarkAll(bool on) {
  for (uint16_t i = 1; i <= count_; ++i) SetMarked(i, on);
}

void PickList::DropItem(uint16_t item) {
  if (item < 1 || item > count_) return;
  if (item <= marks_.size()) marks_.erase(marks_.begin() + (item - 1));
  --count_;
  // Keeps the bar on the same item when an earlier one goes: dropping 2 moves it from 4 to 3. If
  // the current item itself goes, the bar falls on the one after it, or on the new last item.
  if (current_ > item || current_ > count_) --current_;
  if (count_ > 0 && current_ == 0) current_ = 1;
  KeepInView();
}

uint16_t PickList::MarkedCount() const { return uint16_t(std::count(marks_.begin(), marks_.end(), true)); }

bool PickList::ReportError(uint16_t code, std::string_view message) {
  if (error_) return error_(code, message);
  pc::Bell();
  return false;
}

uint8_t PickList::ItemString(uint16_t item, ItemPart part, std::string& text) {
  text.clear();
  // Without a provider an item is an empty line in the normal colour.
  return provider_ ? provider_(item, part, text) : itemflag::kNormal;
}

void PickList::NotifyChange() {
  if (change_) change_();
}

void PickList::MoveCurrent(long item) {
  if (count_ == 0) return;
  // Clamped while still a long: page up from item 3 by 10 gives -7, which must become 1 and not
  // wrap round to a high item number.
  uint16_t to = uint16_t(std::clamp<long>(item, 1, count_));
  long oldTop = topRow_;
  uint16_t old = current_;
  current_ = to;
  KeepInView();
  // The view can shift while the item stays, which needs a redraw but no call to the change
  // handler.
  if (to == old && topRow_ == oldTop) return;
  Redraw();
  if (to != old) NotifyChange();
}

void PickList::Redraw() {
  if (!OnScreen()) return;
  DrawFrame();
  DrawInterior();
}

void PickList::DrawInterior() {
  CellRect in = Interior();
  uint8_t text = ColorOf(role::kText);
  // Blanks everything first, because DrawItem does not touch the places after the last item or
  // beside the last full column.
  for (int row = in.y1; row <= in.y2; ++row) PutRun(row, in.x1, in.x2, ' ', text);
  if (count_ == 0) return;
  uint16_t first = FirstShown();
  long last = std::min<long>(count_, first + long(VisibleRows()) * Columns() - 1);
  for (long i = first; i <= last; ++i) DrawItem(uint16_t(i));
}

// Pre: the item is in view; its row is worked out from the top row without a check.
void PickList::DrawItem(uint16_t item) {
  CellRect in = Interior();
  long index = item - 1;
  int row = in.y1 + int(index / Columns() - topRow_);
  int col = in.x1 + int(index % Columns()) * CellWidth();
  std::string text;
  uint8_t flag = ItemString(item, ItemPart::Line, text);
  std::string line;
  if (marking_) line = Marked(item) ? markText_ : std::string(markText_.size(), ' ');
  line += text;
  int width = CellWidth();
  if (arrangement_ == Arrangement::SingleColumn) {
    // A line shorter than the offset turns blank; substr would throw for a start beyond its end.
    line = size_t(hOffset_) < line.size() ? line.substr(size_t(hOffset_)) : std::string();
  }
  // Filled to the full cell, so the bar spans it and old text is covered.
  line = PadRight(CutTo(line, size_t(width)), size_t(width));
  // The bar's colour comes before that of a mark, and a mark's before the item's own flag.
  uint8_t role = role::kText;
  if (item == current_) role = flag == itemflag::kAlternate ? role::kAltSelItem : role::kSelItem;
  else if (Marked(item)) role = role::kMarked;
  else if (flag == itemflag::kAlternate) role = role::kAltItem;
  else if (flag == itemflag::kHighlight) role = role::kHighItem;
  PutText(row, col, line, ColorOf(role), in.x2);
}

// The bars count from 0, so item 1 is value 0. The horizontal bar shows the text offset only when
// lines are wider than the interior, else the current item; ClickScrollBar makes the same
// distinction.
void PickList::UpdateScrollBars() {
  long maxItem = count_ > 0 ? count_ - 1 : 0;
  long at = current_ > 0 ? current_ - 1 : 0;
  if (ScrollBar* v = VerticalBar()) v->SetValue(at, maxItem);
  if (ScrollBar* h = HorizontalBar()) {
    if (MaxColumnOffset() > 0) h->SetValue(hOffset_, MaxColumnOffset());
    else h->SetValue(at, maxItem);
  }
}

void PickList::SetColumnOffset(int offset) {
  offset = std::clamp(offset, 0, MaxColumnOffset());
  if (offset == hOffset_) return;
  hOffset_ = offset;
  Redraw();
}

// True when the command was a move, even if nothing changed. With 8 items in three columns, Down
// from 6 stops at 8, while Down from 7, already in the last row, stays there.
bool PickList::HandleMove(uint16_t command) {
  long cols = Columns(), page = long(VisibleRows()) * cols;
  bool single = arrangement_ == Arrangement::SingleColumn;
  switch (command) {
    case cmd::kUp: MoveCurrent(long(current_) - cols); return true;
    case cmd::kDown:
      // Down from the last full row reaches the last item of a shorter one.
      MoveCurrent(RowOf(current_) < RowOf(count_) ? std::min<long>(current_ + cols, count_) : current_);
      return true;
    case cmd::kLeft:
      if (single) SetColumnOffset(hOffset_ - 1);
      else MoveCurrent(long(current_) - 1);
      return true;
    case cmd::kRight:
      if (single) SetColumnOffset(hOffset_ + 1);
      else MoveCurrent(long(current_) + 1);
      return true;
    case cmd::kPageUp: MoveCurrent(long(current_) - page); return true;
    case cmd::kPageDown: MoveCurrent(long(current_) + page); return true;
    case cmd::kHome:
    case cmd::kFirst: MoveCurrent(1); return true;
    case cmd::kEnd:
    case cmd::kLast: MoveCurrent(count_); return true;
    default: return false;
  }
}

uint16_t PickList::Process() {
  // Runs before any drawing, so a derived list can still set its items here.
  PreProcess();
  if (OnScreen()) {
    Redraw();
  } else if (!Draw()) {
    ReportError(8, "Not enough memory");
    return lastCommand_ = cmd::kQuit;
  }
  // Tells the handler about the starting item before the first key is read.
  NotifyChange();
  for (;;) {
    uint16_t key = 0;
    uint16_t command = ReadCommand(*table_, key);
    // Kept for Ended, which has to know whether a mouse button gave the command.
    lastKey_ = key;
    if (HandleMove(command)) continue;
    switch (command) {
      case cmd::kSelect:
        if (count_ == 0) continue;
        // When OnSelect returns false the loop goes on with whatever items it left.
        if (OnSelect()) return Ended(cmd::kSelect);
        continue;
      case cmd::kQuit: return Ended(cmd::kQuit);
      case cmd::kMouse:
        // Does not go through Ended, so a click handed back to the caller is not waited out here.
        if (uint16_t done = HandleClick()) return lastCommand_ = done;
        continue;
      case cmd::kChar:
        if (search_) Search(key::CharOf(key));
        continue;
      case cmd::kToggleMark:
        // No redraw when the item refused its mark.
        if (marking_ && ToggleMark(current_)) Redraw();
        continue;
      case cmd::kMarkAll:
      case cmd::kUnmarkAll:
        if (marking_) {
          MarkAll(command == cmd::kMarkAll);
          Redraw();
        }
        continue;
      default:
        // A program's own codes end the list; other commands not handled above are ignored.
        if (command >= cmd::kFirstUserCommand) return Ended(command);
        continue;
    }
  }
}

uint16_t PickList::Ended(uint16_t command) {
  // A button that ended the list has had its click: still held, it would
  // act again on whatever reads next, another window or a question.
  if (key::IsMouseCode(lastKey_)) LetGoHeldButtons();
  return lastCommand_ = command;
}

}  // namespace kit
