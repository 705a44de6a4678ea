/*
 * Lets the operator pick one of the ready drives from a small framed list in the middle of the
 * screen. The letters are gathered once into a string, and the list's items are 1-based positions
 * in it. The caller's letter places the bar at the start and is overwritten only when an item is
 * selected.
 */
#include "ovr/choose_drive.h"

#include <algorithm>

#include "kit/input.h"
#include "kit/pick_list.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/dirs.h"
#include "settings/config_block.h"

namespace kvn::ovr {

namespace {
constexpr int kItemWidth = 4;  // " C: "
constexpr int kWindowCols = 12;

class DriveWindow : public kit::PickList {
 public:
  explicit DriveWindow(std::string letters) : letters_(std::move(letters)) {}

  bool Open(char current) {
    const int w = kit::ScreenWidth(), h = kit::ScreenHeight();
    const int rows = std::min<int>(int(letters_.size()), std::max(1, h - 8));
    // Centred by the drives shown: three on 25 rows start at (25 - 3 - 2) / 2 + 1 = 11. The frame
    // never starts above row 3.
    const int x1 = (w - kWindowCols) / 2 + 1, y1 = std::max(3, (h - rows - 2) / 2 + 1);
    Init({x1, y1, x1 + kWindowCols - 1, y1 + rows + 1}, Config().Colors, kit::winopt::kFramed | kit::winopt::kSaveUnder,
         kItemWidth, uint16_t(letters_.size()));
    AddHeader(" Drive ", kit::HeaderPlace::TopCenter);
    // The 0-based index becomes a 1-based item: C in ACE is item 2. A drive that is not ready puts
    // the bar on the first item.
    size_t at = letters_.find(char(kit::UpCase(current)));
    SetCurrent(uint16_t(at == std::string::npos ? 1 : at + 1));
    return true;
  }
  char Letter() const { return Current() ? letters_[Current() - 1] : 0; }

 protected:
  uint8_t ItemString(uint16_t item, kit::ItemPart, std::string& text) override {
    text = item >= 1 && item <= letters_.size() ? std::string(1, letters_[item - 1]) + ":" : "";
    text = kit::PadRight(" " + text, kItemWidth);
    return kit::itemflag::kNormal;
  }

 private:
  std::string letters_;
};
}  // namespace

std::string ReadyDrives() {
  std::string letters;
  for (char l = 'A'; l <= 'Z'; ++l)
    if (pc::DriveReady(l)) letters += l;
  return letters;
}

void ChooseDrive(char& drive) {
  std::string letters = ReadyDrives();
  // Nothing to list: the caller's letter stays as it is.
  if (letters.empty()) return;
  DriveWindow window(letters);
  window.Open(drive);
  for (;;) {
    uint16_t command = window.Process();
    if (command == kit::cmd::kSelect) {
      drive = window.Letter();
      break;
    }
    if (command == kit::cmd::kQuit) break;
    if (command == kit::cmd::kMouseCommand) {
      // The window's own frame may be dragged; a click beside it cancels.
      if (window.PlaceOf(kit::MouseCol(), kit::MouseRow()) != kit::Window::Place::Frame) {
        kit::WaitForButtonRelease();
        break;
      }
      window.EvaluateMouse();
    }
    // The program's own codes (Tab, the menu key...) mean nothing here.
  }
  window.Erase();
}

}  // namespace kvn::ovr
