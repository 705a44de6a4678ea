// The help window: an index of topic names with a bar, and a topic's text
// page by page, in one framed window that can be moved, resized and zoomed
// by its frame items. Show reads keys and clicks through the help command
// table until a command is for the caller: cmd::kSelect a topic chosen in
// the index, cmd::kQuit Esc, cmd::kEndHelp the right button,
// cmd::kMouseCommand a click on the frame or outside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/command_codes.h"
#include "kit/help_data.h"
#include "kit/window.h"

namespace kit {

class HelpWindow : public Window {
 public:
  // False when the data holds no topic.
  bool Init(const CellRect& frame, const ColorSet& colors, uint16_t options, const HelpData& data);
  // "|" places of the scroll indicator become ↑ and ↓ where there is more
  // above or below; the page indicator's parts "PgUp", "/" and "PgDn" show
  // as they apply. Both sit on the bottom side of the frame.
  void SetScrollIndicator(std::string_view text, uint8_t attr);
  void SetPageIndicator(std::string_view text, uint8_t attr);

  // Topic 0 is the index.
  uint16_t Show(int topic);
  // The topic under the index's bar.
  int Selected() const { return selected_; }
  int Topic() const { return topic_; }
  // The page shown before this one; false when there is none.
  bool Back();

  int TopLine() const { return top_; }
  int LineCount() const { return int(lines_.size()); }

 protected:
  void DrawInterior() override;
  void UpdateScrollBars() override;
  void Reshaped() override;

 private:
  int Rows() const { return std::max(1, Interior().Height()); }
  int MaxTop() const { return std::max(0, LineCount() - Rows()); }
  void Relayout();
  void Redraw();
  void ScrollTo(int top);
  void MoveBar(int topic);
  uint16_t HandleClick();
  void Search(char letter);

  const HelpData* data_ = nullptr;
  int topic_ = 0, selected_ = 1, top_ = 0;
  std::vector<std::string> lines_;
  std::vector<int> history_;
  std::string scrollText_, pageText_;
  int scrollHeader_ = 0, pageHeader_ = 0;
};

// The lines of `text` broken at blanks to at most `width` characters; a
// word longer than that is cut.
std::vector<std::string> WrapText(std::string_view text, int width);

}  // namespace kit
