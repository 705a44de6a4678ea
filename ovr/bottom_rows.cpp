/*
 * Writes hints and messages on the screen's last two rows; TellAndWait blanks both around its
 * message and waits out a pressed button before it returns.
 */
#include "ovr/bottom_rows.h"

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"

namespace kvn::ovr {

void BlankBottomRows() { kit::FillCells(kit::ScreenHeight() - 1, 1, 2 * 80, ' ', 0x07); }

void TellAndWait(std::string_view message) {
  BlankBottomRows();
  kit::WriteAt(message, kit::ScreenHeight(), 1, 0x4E);
  if (kit::key::IsMouseCode(kit::ReadKeyOrButton())) kit::WaitForButtonRelease();
  BlankBottomRows();
}

void ShowHint(std::string_view hint) { kit::WriteAt(hint, kit::ScreenHeight() - 1, 1, 0xF0); }

}  // namespace kvn::ovr
