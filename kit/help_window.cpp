/*
 * Shows either an index of topics (topic_ is 0) or one topic's wrapped text, and runs the command
 * loop for both. Relayout turns the current topic into lines_, DrawInterior shows them from top_
 * on, and MoveBar and ScrollTo change the position and redraw. Init comes first; Show then returns
 * a command code and leaves the window on the screen, so it can be called again with another
 * topic. The HelpData is kept by pointer and must outlive its use here.
 */
#include "kit/help_window.h"

#include <algorithm>

#include "kit/command_table.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/pick_list.h"
#include "kit/strings.h"
#include "kit/window_cells.h"
#include "kit/window_colors.h"

namespace kit {

namespace {
constexpr uint8_t kUpMark = 0x18, kDownMark = 0x19;

// The page indicator with only the parts that apply.
std::string PageParts(std::string_view text, bool up, bool down) {
  std::string t(text);
  if (!up && !down) return {};
  // "PgUp/PgDn" becomes "PgDn" at the top of the text and "PgUp" at its end; the slash goes with
  // the part removed.
  if (!up) {
    if (size_t at = t.find("PgUp/"); at != std::string::npos) t.erase(at, 5);
  } else if (!down) {
    if (size_t at = t.find("/PgDn"); at != std::string::npos) t.erase(at, 5);
  }
  return t;
}
}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  width = std::max(width, 1);
  size_t at = 0;
  // With `<=`, an empty text, or one ending in a new line, still gives an empty last line.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    do {
      if (int(line.size()) <= width) {
        lines.emplace_back(line);
        break;
      }
      // A blank right at `width` counts, so words may fill the line: "one two three" at width 7
      // gives "one two" and "three".
      size_t cut = line.rfind(' ', size_t(width));
      // With no blank to break at, or only a leading one, the word itself is cut; a cut at 0 would
      // make no progress.
      if (cut == std::string_view::npos || cut == 0) cut = size_t(width);
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    } while (!line.empty());
    at = end + 1;
  }
  return lines;
}

bool HelpWindow::Init(const CellRect& frame, const ColorSet& colors, uint16_t options, const HelpData& data) {
  Window::Init(frame, colors, options);
  data_ = &data;
  topic_ = 0;
  selected_ = 1;
  top_ = 0;
  history_.clear();
  SetPointerTable(&Commands(TableKind::Help));
  Relayout();
  return data.TopicCount() > 0;
}

void HelpWindow::SetScrollIndicator(std::string_view text, uint8_t attr) {
  scrollText_ = std::string(text);
  if (!scrollHeader_) scrollHeader_ = AddHeader({}, HeaderPlace::BottomLeft, attr);
}

void HelpWindow::SetPageIndicator(std::string_view text, uint8_t attr) {
  pageText_ = std::string(text);
  if (!pageHeader_) pageHeader_ = AddHeader({}, HeaderPlace::BottomCenter, attr);
}

// The index is the topic names one a line; a topic its text broken to the
// width of the window as it now is.
void HelpWindow::Relayout() {
  lines_.clear();
  if (!data_) return;
  if (topic_ == 0) {
    for (int t = 1; t <= data_->TopicCount(); ++t) lines_.push_back(" " + std::string(data_->Name(t)));
  } else {
    // Two columns less than the interior: one for the blank put in front, one left free at the
    // right.
    lines_ = WrapText(data_->Text(topic_), Interior().Width() - 2);
    for (std::string& l : lines_) l = " " + l;
  }
  if (topic_ == 0) {
    // The bar stays in view.
    if (selected_ - 1 < top_) top_ = selected_ - 1;
    if (selected_ - 1 >= top_ + Rows()) top_ = selected_ - Rows();
  }
  top_ = std::clamp(top_, 0, MaxTop());
}

void HelpWindow::Reshaped() { Relayout(); }

void HelpWindow::UpdateScrollBars() {
  const bool above = top_ > 0, below = top_ < MaxTop();
  if (scrollHeader_) {
    std::string t = scrollText_;
    // The first '|' of the text stands for the up arrow, the second for the down arrow; one that
    // does not apply turns into a blank, so the text keeps its width.
    size_t first = t.find('|');
    size_t second = first == std::string::npos ? first : t.find('|', first + 1);
    if (first != std::string::npos) t[first] = above ? char(kUpMark) : ' ';
    if (second != std::string::npos) t[second] = below ? char(kDownMark) : ' ';
    SetHeaderText(scrollHeader_, above || below ? t : std::string());
  }
  if (pageHeader_) SetHeaderText(pageHeader_, PageParts(pageText_, above, below));
  if (ScrollBar* bar = VerticalBar()) {
    // The scroll bar follows the selection in the index but the top line in a topic; HandleClick
    // turns its values back the same way.
    if (topic_ == 0) bar->SetValue(selected_ - 1, std::max(0, data_->TopicCount() - 1));
    else bar->SetValue(top_, MaxTop());
  }
}

void HelpWindow::DrawInterior() {
  const CellRect in = Interior();
  const uint8_t text = ColorOf(role::kHelpA), bar = ColorOf(role::kSelItem);
  for (int row = in.y1; row <= in.y2; ++row) {
    const int line = top_ + row - in.y1;
    const bool onBar = topic_ == 0 && line == selected_ - 1;
    const uint8_t attr = onBar ? bar : text;
    PutRun(row, in.x1, in.x2, ' ', attr);
    if (line < LineCount()) PutText(row, in.x1, lines_[size_t(line)], attr, in.x2);
  }
}

void HelpWindow::Redraw() {
  if (!OnScreen()) return;
  DrawFrame();
  DrawInterior();
}

void HelpWindow::ScrollTo(int top) {
  top = std::clamp(top, 0, MaxTop());
  if (top == top_) return;
  top_ = top;
  Redraw();
}

void HelpWindow::MoveBar(int topic) {
  // The inner max keeps the clamp's range valid when there are no topics.
  selected_ = std::clamp(topic, 1, std::max(1, data_->TopicCount()));
  Relayout();
  Redraw();
}

void HelpWindow::Search(char letter) {
  const int n = data_->TopicCount();
  for (int step = 1; step <= n; ++step) {
    // Starts after the bar and wraps: of 5 topics with the bar on 4 it tries 5, 1, 2, 3, then 4.
    // Repeating a letter thus steps through its topics.
    const int t = (selected_ - 1 + step) % n + 1;
    std::string_view name = data_->Name(t);
    if (!name.empty() && UpCase(name[0]) == UpCase(letter)) {
      MoveBar(t);
      return;
    }
  }
}

bool HelpWindow::Back() {
  if (history_.empty()) return false;
  // The topic being left is not pushed, so there is no way forward again. Init starts at topic 0,
  // so after a first Show(3) this leads to the index.
  topic_ = history_.back();
  history_.pop_back();
  top_ = 0;
  Relayout();
  Redraw();
  return true;
}

// Returns the code that ends Show, or 0 to stay in its loop. A click it has no use for goes back
// as kMouseCommand, without waiting for the button's release.
uint16_t HelpWindow::HandleClick() {
  const int col = MouseCol(), row = MouseRow();
  if (PlaceOf(col, row) == Place::Interior) {
    WaitForButtonRelease();
    const int line = top_ + row - Interior().y1;
    if (topic_ == 0 && line < data_->TopicCount()) {
      MoveBar(line + 1);
      return cmd::kSelect;
    }
    return 0;
  }
  if (ScrollBar* bar = VerticalBar(); bar && PlaceOf(col, row) == Place::Frame) {
    const ScrollPart part = bar->HitTest(Frame(), col, row);
    if (part != ScrollPart::None) {
      const bool index = topic_ == 0;
      const int page = Rows();
      int step = 0;
      switch (part) {
        case ScrollPart::LessArrow: step = -1; break;
        case ScrollPart::MoreArrow: step = 1; break;
        case ScrollPart::TrackBefore: step = -page; break;
        case ScrollPart::TrackAfter: step = page; break;
        default: {
          const long value = bar->ValueAt(Frame(), col, row);
          if (index) MoveBar(int(value) + 1);
          else ScrollTo(int(value));
          WaitForButtonRelease();
          return 0;
        }
      }
      if (index) MoveBar(selected_ + step);
      else ScrollTo(top_ + step);
      WaitForButtonRelease();
      return 0;
    }
  }
  return cmd::kMouseCommand;
}

uint16_t HelpWindow::Show(int topic) {
  if (!data_) return cmd::kQuit;
  topic = std::clamp(topic, 0, data_->TopicCount());
  // Asking for the topic already shown adds no history, so Back does not lead to the same topic
  // again.
  if (topic != topic_) {
    history_.push_back(topic_);
    topic_ = topic;
    top_ = 0;
    Relayout();
  }
  if (OnScreen()) {
    Redraw();
  } else if (!Draw()) {
    return cmd::kQuit;
  }
  const CommandTable& table = Commands(TableKind::Help);
  for (;;) {
    uint16_t key = 0;
    const uint16_t command = ReadCommand(table, key);
    const bool index = topic_ == 0;
    switch (command) {
      case cmd::kUp:
        // No limits are checked in these cases: MoveBar and ScrollTo clamp what they are given.
        if (index) MoveBar(selected_ - 1);
        else ScrollTo(top_ - 1);
        continue;
      case cmd::kDown:
        if (index) MoveBar(selected_ + 1);
        else ScrollTo(top_ + 1);
        continue;
      case cmd::kPageUp:
        if (index) MoveBar(selected_ - Rows());
        else ScrollTo(top_ - Rows());
        continue;
      case cmd::kPageDown:
        if (index) MoveBar(selected_ + Rows());
        else ScrollTo(top_ + Rows());
        continue;
      case cmd::kFirst:
        if (index) MoveBar(1);
        else ScrollTo(0);
        continue;
      case cmd::kLast:
        if (index) MoveBar(data_->TopicCount());
        else ScrollTo(MaxTop());
        continue;
      case cmd::kSelect:
        if (index) return cmd::kSelect;
        continue;
      case cmd::kQuit:
        // A right click ends with a code of its own, once the button is up, so the caller can tell
        // it from other ways to quit.
        if (key == key::kMouseRight) {
          WaitForButtonRelease();
          return cmd::kEndHelp;
        }
        return cmd::kQuit;
      case cmd::kMouse:
        if (uint16_t done = HandleClick()) return done;
        continue;
      case cmd::kChar:
        if (index) Search(char(key::CharOf(key)));
        continue;
      default: continue;
    }
  }
}

}  // namespace kit
