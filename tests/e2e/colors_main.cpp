// COLORS.EXE: draws the PC's 16 colours on the 16 backgrounds (bright
// backgrounds on) inside a double-line box, then waits for a key or a
// click and says which it was as its parting line.
#include <cstdio>
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/boot/boot.h"
#include "pc/dos/files.h"
#include "pc/mouse/mouse.h"
#include "pc/program/termination.h"
#include "pc/video/video.h"

namespace {

void Put(int row, int col, uint8_t ch, uint8_t attr) {
  uint8_t* cell = pc::ScreenCells() + (row * pc::ScreenCols() + col) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void Say(const std::string& text) {
  uint32_t done = 0;
  pc::WriteFile(1, text.data(), uint32_t(text.size()), done);
}

}  // namespace

int main(int argc, char** argv) {
  if (!pc::BootFromEnvironment(argv[0], 64 * 1024)) return 1;
  pc::SetVideoMode(3);
  pc::SetBlink(false);
  pc::SetCursorShape(0x20, 0x00);
  // The box: rows 1 to 19, columns 1 to 68.
  for (int c = 1; c < 67; ++c) {
    Put(0, c, 0xCD, 0x1E);
    Put(18, c, 0xCD, 0x1E);
  }
  for (int r = 1; r < 18; ++r) {
    Put(r, 0, 0xBA, 0x1E);
    Put(r, 67, 0xBA, 0x1E);
  }
  Put(0, 0, 0xC9, 0x1E);
  Put(0, 67, 0xBB, 0x1E);
  Put(18, 0, 0xC8, 0x1E);
  Put(18, 67, 0xBC, 0x1E);
  static const char kHex[] = "0123456789ABCDEF";
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      uint8_t attr = uint8_t(bg << 4 | fg);
      int col = 2 + fg * 4;
      Put(1 + bg, col, kHex[bg], attr);
      Put(1 + bg, col + 1, kHex[fg], attr);
      Put(1 + bg, col + 2, 0xB1, attr);  // a shaded block shows both colours
    }
  }
  const std::string title = " COLORS ";
  for (size_t i = 0; i < title.size(); ++i) Put(0, 30 + int(i), uint8_t(title[i]), 0x4F);
  int buttons = 0;
  if (pc::MouseReset(buttons)) pc::MouseShow();
  std::string result;
  while (result.empty()) {
    pc::WaitForInput(-1);
    pc::MouseEvent e;
    while (pc::MouseNextEvent(e))
      if (e.kind == pc::MouseEvent::Press)
        result = "CLICK " + std::to_string(e.row + 1) + "," + std::to_string(e.col + 1);
    uint16_t key;
    if (result.empty() && pc::PeekKey(key)) {
      char text[16];
      std::snprintf(text, sizeof text, "KEY %04X", pc::ReadKey());
      result = text;
    }
  }
  pc::SetVideoMode(3);
  Say("COLORS " + result + "\r\n");
  return pc::EndProgram(0);
}
