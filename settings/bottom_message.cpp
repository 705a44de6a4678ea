#include "settings/bottom_message.h"

#include "kit/screen.h"
#include "settings/config_block.h"

namespace kvn {

void BottomMessage(std::string_view text) {
  uint8_t attr = PairAttr(kBackdropPair);
  int row = kit::ScreenHeight();
  kit::FillCells(row, 1, kit::ScreenWidth(), ' ', attr);
  // The message belongs to the bottom row; it never runs on past the screen.
  kit::WriteAt(text.substr(0, size_t(kit::ScreenWidth())), row, 1, attr);
}

std::string ScanningMessage(char drive) { return std::string(" Scanning drive ") + drive + ":\\ "; }

}  // namespace kvn
