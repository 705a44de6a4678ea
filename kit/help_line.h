// The help line: one row of key and label pairs ("F1 Help") along the bottom
// of the screen while a menu is up. A click on a pair gives its choice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colors.h"
#include "kit/screen.h"

namespace kit {

class HelpLine {
 public:
  // On row `row` (0: the bottom row of the screen).
  void Init(const ColorSet& colors, int row = 0);
  // False when the pair no longer fits on the row; it is then left out.
  bool Add(std::string_view keyText, std::string_view label, uint16_t choice);
  int Count() const { return int(items_.size()); }
  int Row() const;

  // Draws the row, keeping what it covers; false when that cannot be kept.
  bool Draw();
  void Erase();
  bool OnScreen() const { return onScreen_; }
  // The choice of the pair at (col, row); 0 for none.
  uint16_t ChoiceAt(int col, int row) const;

 private:
  struct Item {
    std::string keyText, label;
    uint16_t choice;
    int col, width;
  };
  uint8_t keyAttr_ = 0x70, labelAttr_ = 0x70;
  int row_ = 0;
  std::vector<Item> items_;
  int nextCol_ = 1;
  SavedArea saved_;
  bool onScreen_ = false;
};

}  // namespace kit
