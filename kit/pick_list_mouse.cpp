// Clicks inside a pick list and its one-character search.
#include <algorithm>

#include "kit/input.h"
#include "kit/pick_list.h"
#include "kit/strings.h"
#include "kit/window_drag.h"
#include "pc/bios/keyboard.h"
#include "pc/machine/clock.h"
#include "pc/mouse/mouse.h"

namespace kit {

namespace {
// How long a button must stay on an arrow or the track before it repeats,
// so that one click is one step.
constexpr int kRepeatDelayMs = 250;

// True when the left button is still down after `ms`.
bool HeldFor(int ms) {
  uint64_t until = pc::NowMs() + uint64_t(ms);
  for (;;) {
    pc::PollInput();
    if (!(pc::MouseGetStatus().buttons & pc::button::kLeft)) return false;
    uint64_t now = pc::NowMs();
    if (now >= until) return true;
    pc::WaitForInput(int(until - now));
  }
}
}  // namespace

uint16_t PickList::HandleClick() {
  int col = MouseCol(), row = MouseRow();
  switch (PlaceOf(col, row)) {
    case Place::Interior: {
      uint16_t item = ItemAt(col, row);
      // Empty space below the last item, or a held button still repeating
      // over the bar it just moved: nothing to do until it is let go.
      if (item == 0) {
        WaitForButtonRelease();
        return 0;
      }
      WaitForButtonRelease();
      if (item != current_) {
        MoveCurrent(item);
        return 0;
      }
      return OnSelect() ? cmd::kSelect : 0;
    }
    case Place::Frame:
      if (ScrollBar* v = VerticalBar(); v && ClickScrollBar(*v, col, row)) return 0;
      if (ScrollBar* h = HorizontalBar(); h && ClickScrollBar(*h, col, row)) return 0;
      return cmd::kMouseCommand;
    default: return cmd::kMouseCommand;
  }
}

// A held button on an arrow or the track keeps coming back here, so it
// scrolls on for as long as it is held.
bool PickList::ClickScrollBar(ScrollBar& bar, int col, int row) {
  ScrollPart part = bar.HitTest(Frame(), col, row);
  if (part == ScrollPart::None) return false;
  bool sideways = !bar.Vertical() && MaxColumnOffset() > 0;
  long page = sideways ? Interior().Width() : VisibleRows();
  long step = 0;
  switch (part) {
    case ScrollPart::LessArrow: step = -1; break;
    case ScrollPart::MoreArrow: step = 1; break;
    case ScrollPart::TrackBefore: step = -page; break;
    case ScrollPart::TrackAfter: step = page; break;
    case ScrollPart::Slider: {
      auto follow = [&](int c, int r) {
        long value = bar.ValueAt(Frame(), c, r);
        if (sideways) SetColumnOffset(int(value));
        else MoveCurrent(value + 1);
      };
      int c = col, r = row;
      while (NextDragCell(c, r)) follow(c, r);
      follow(c, r);
      return true;
    }
    default: break;
  }
  if (sideways) {
    SetColumnOffset(ColumnOffset() + int(step));
  } else if (part == ScrollPart::LessArrow || part == ScrollPart::MoreArrow) {
    ScrollRows(step);
  } else {
    MoveCurrent(long(current_) + step * Columns());
  }
  HeldFor(kRepeatDelayMs);
  return true;
}

// Pre: the view moves by `rows`; the bar stays on its item unless that
// leaves the view, then it keeps to the nearest row in view.
void PickList::ScrollRows(long rows) {
  if (count_ == 0) return;
  long visible = VisibleRows();
  long top = std::clamp<long>(topRow_ + rows, 0, std::max<long>(0, RowOf(count_) - visible + 1));
  if (top == topRow_) return;
  topRow_ = top;
  uint16_t old = current_;
  long row = RowOf(current_);
  if (row < topRow_ || row >= topRow_ + visible) {
    long target = row < topRow_ ? topRow_ : topRow_ + visible - 1;
    long cols = Columns();
    current_ = uint16_t(std::clamp<long>(target * cols + long(current_ - 1) % cols + 1, 1, count_));
  }
  Redraw();
  if (current_ != old) NotifyChange();
}

void PickList::Search(uint8_t ch) {
  if (count_ == 0 || ch < 0x20) return;
  char wanted = UpCase(char(ch));
  std::string text;
  for (uint16_t step = 1; step <= count_; ++step) {
    uint16_t item = uint16_t((current_ - 1 + step) % count_ + 1);
    ItemString(item, ItemPart::Name, text);
    std::string name = TrimLeft(text);
    if (!name.empty() && UpCase(name[0]) == wanted) {
      MoveCurrent(item);
      return;
    }
  }
}

}  // namespace kit
