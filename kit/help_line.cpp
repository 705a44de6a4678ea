/*
 * Lays key and label pairs out from left to right on one row, draws them over saved screen cells
 * and maps clicks back to choices. Init must come before Add, which fixes each pair's column as it
 * goes. Clicks give a choice only between Draw and Erase.
 */
#include "kit/help_line.h"

#include "kit/menu.h"
#include "kit/window_cells.h"

namespace kit {

void HelpLine::Init(const ColorSet& colors, int row) {
  MenuColors c = MenuColorsOf(colors);
  keyAttr_ = c.hot;
  labelAttr_ = c.body;
  row_ = row;
  items_.clear();
  nextCol_ = 1;
}

int HelpLine::Row() const { return row_ > 0 ? row_ : ScreenHeight(); }

bool HelpLine::Add(std::string_view keyText, std::string_view label, uint16_t choice) {
  // " F1 Help": a blank before the key, one between key and label.
  const int width = 1 + int(keyText.size()) + 1 + int(label.size());
  // "F1" and "Help" take 8 columns, so a first such pair fills 1 to 8 and the next starts at 9.
  if (nextCol_ + width - 1 > ScreenWidth()) return false;
  items_.push_back({std::string(keyText), std::string(label), choice, nextCol_, width});
  nextCol_ += width;
  return true;
}

bool HelpLine::Draw() {
  const int row = Row(), last = ScreenWidth();
  // Saves on the first draw only; a redraw would otherwise save the help line itself, and Erase
  // would put that back.
  if (!onScreen_ && !saved_.Save(1, row, last, row)) return false;
  onScreen_ = true;
  PutRun(row, 1, last, ' ', labelAttr_);
  for (const Item& item : items_) {
    PutText(row, item.col + 1, item.keyText, keyAttr_, last);
    PutText(row, item.col + 2 + int(item.keyText.size()), item.label, labelAttr_, last);
  }
  return true;
}

void HelpLine::Erase() {
  if (!onScreen_) return;
  saved_.Restore();
  saved_.Release();
  onScreen_ = false;
}

uint16_t HelpLine::ChoiceAt(int col, int row) const {
  if (!onScreen_ || row != Row()) return 0;
  for (const Item& item : items_)
    if (col >= item.col && col < item.col + item.width) return item.choice;
  return 0;
}

}  // namespace kit
