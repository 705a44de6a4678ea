/*
 * Blanks the two last screen rows, sounds the bell and shows a failure until the user reacts. The
 * failure stays on the screen; clearing it is left to the caller.
 */
#include "common/bottom_rows.h"

#include <string>

#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/files.h"

namespace common {

namespace {
constexpr uint8_t kFailureAttr = 0x4F;
constexpr uint8_t kPressKeyAttr = 0xE1;
constexpr size_t kMessageWidth = 80;
}  // namespace

// The cells run on from the end of one row into the next, so one fill covers both.
void BlankBottomRows() { kit::FillCells(kit::ScreenHeight() - 1, 1, 2 * kit::ScreenWidth(), 0, 0x07); }

void SoundBell() {
  uint32_t done = 0;
  pc::WriteFile(1, "\a", 1, done);
}

void ShowFailureAndWait(std::string_view message) {
  const int h = kit::ScreenHeight();
  kit::WriteAt(kit::Center(message, kMessageWidth), h - 1, 1, kFailureAttr);
  kit::WriteAt(kit::Center("<press key or mouse>", kMessageWidth), h, 1, kPressKeyAttr);
  uint16_t key = kit::ReadKeyOrButton();
  if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
}

}  // namespace common
