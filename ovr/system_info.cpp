/*
 * Gathers facts about the PC as text lines and shows them in a framed window. SystemInfoLines
 * builds the whole list first, asking Drives for the drive letters and their host folders;
 * ShowSystemInfo then sizes the window from the number of lines, paints them and waits for a key
 * or button. The drive lines are fitted to the window's width as they are built, so both steps
 * depend on kWidth.
 */
#include "ovr/system_info.h"

#include <algorithm>
#include <cstdio>

#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/picture.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "kit/window.h"
#include "pc/boot/boot.h"
#include "pc/dos/paths.h"
#include "pc/ems/ems.h"
#include "pc/machine/memory.h"
#include "pc/video/video.h"
#include "run/drive_class.h"
#include "run/swap_engine.h"
#include "settings/config_block.h"

namespace kvn::ovr {

namespace {
// Frame included: the text inside has two columns fewer, 76.
constexpr int kWidth = 78;

const char* DisplayName(pc::DisplayClass d) {
  switch (d) {
    case pc::DisplayClass::Mono: return "monochrome";
    case pc::DisplayClass::Cga: return "CGA";
    case pc::DisplayClass::Mcga: return "MCGA";
    case pc::DisplayClass::Ega: return "EGA";
    case pc::DisplayClass::Vga: return "VGA";
  }
  return "";
}

// The picture has nine digit places; trimming drops the padding, so 655360 gives "655,360 bytes".
std::string Bytes(uint32_t n) { return kit::Trim(kit::FormatPicture(n, "###,###,###")) + " bytes"; }

struct Drive {
  char letter;
  std::string folder;  // on the host
};

// Every drive of the PC by letter: those the machine describes, and the one
// the PC gives the program's own folder when no described drive holds it.
std::vector<Drive> Drives() {
  std::vector<Drive> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const pc::DriveSpec* described = nullptr;
    // The search does not stop at a match, so the last entry for a letter wins.
    for (const pc::DriveSpec& d : pc::Machine().drives)
      if (d.letter == letter) described = &d;
    if (described) {
      drives.push_back({letter, described->hostDir});
      continue;
    }
    std::string folder;
    uint16_t error = 0;
    if (pc::DosDirToHost(std::string(1, letter) + ":\\", folder, error)) drives.push_back({letter, folder});
  }
  return drives;
}
}  // namespace

std::vector<std::string> SystemInfoLines() {
  std::vector<std::string> lines;
  const uint16_t version = pc::DosVersion();
  char text[96];
  // The major number is in the low byte and the minor in the high one: 0x0005 prints as 5.00.
  std::snprintf(text, sizeof text, " DOS version       %u.%02u", unsigned(version & 0xFF), unsigned(version >> 8));
  lines.emplace_back(text);
  // The BIOS keeps the size of conventional memory at 0040:0013 in KB: 640 becomes 655,360 bytes.
  const uint32_t total = uint32_t(pc::PeekW(0x0040, 0x0013)) * 1024;
  lines.push_back(" Conventional      " + Bytes(total) + ", " + Bytes(pc::MemAvail()) + " free, largest block " +
                  Bytes(pc::MaxAvail()));
  if (EmsPresentCheck()) {
    uint16_t frame = 0, free = 0, pages = 0;
    pc::EmsPageFrame(frame);
    pc::EmsPageCounts(free, pages);
    std::snprintf(text, sizeof text, " EMS               frame %04X, %u pages of 16 KB, %u free", unsigned(frame),
                  unsigned(pages), unsigned(free));
    lines.emplace_back(text);
  } else {
    lines.emplace_back(" EMS               none");
  }
  lines.push_back(std::string(" Display           ") + DisplayName(kit::CurrentDisplay()) + ", " +
                  std::to_string(kit::ScreenHeight()) + " rows");
  lines.push_back(std::string(" Mouse             ") + (kit::MouseInstalled() ? "present" : "none"));
  lines.emplace_back("");
  for (const Drive& d : Drives()) {
    char real = d.letter;
    DriveClass c = GetDriveClass(d.letter, real);
    std::string label;
    if (kit::ReadVolumeLabel(d.letter, label) != 0) label.clear();
    std::string cls(DriveClassText(c));
    // "SUBST drive of A:" is exactly the 17 characters the class column is padded to.
    if (c == DriveClass::SubstDrive) cls += " of " + std::string(1, real) + ":";
    std::string line = " " + std::string(1, d.letter) + ":  " + kit::PadRight(cls, 17) + " " +
                       kit::PadRight(label.empty() ? "no label" : label, 11) + "  ";
    // A long folder keeps its end, the part that tells it apart.
    const size_t room = size_t(kWidth - 2) - line.size();
    // The columns before the folder normally take 36 characters, which leaves 40 of the 76. A
    // folder of 50 then shows "..." and its last 37.
    line += d.folder.size() <= room ? d.folder : "..." + d.folder.substr(d.folder.size() - (room - 3));
    lines.push_back(line);
  }
  return lines;
}

void ShowSystemInfo() {
  std::vector<std::string> lines = SystemInfoLines();
  const int w = kit::ScreenWidth(), h = kit::ScreenHeight();
  // Lines beyond h - 6 are not shown: on 25 rows at most 19 fit.
  const int rows = std::min<int>(int(lines.size()), h - 6);
  // Centred, but never above row 3. On 80 by 25 the window spans columns 2 to 79, and with 19
  // lines rows 3 to 23.
  const int x1 = (w - kWidth) / 2 + 1, y1 = std::max(3, (h - rows - 2) / 2 + 1);
  kit::Window window;
  window.Init({x1, y1, x1 + kWidth - 1, y1 + rows + 1}, Config().Colors,
              kit::winopt::kFramed | kit::winopt::kSaveUnder);
  window.AddHeader(" System Information ", kit::HeaderPlace::TopCenter);
  kit::HideMouse();
  // The pointer is hidden by now, so this way out must show it again too.
  if (!window.Draw()) {
    kit::ShowMouse();
    return;
  }
  const uint8_t attr = PairAttr(0);
  for (int i = 0; i < rows; ++i)
    kit::WriteAt(kit::PadRight(kit::CutTo(lines[size_t(i)], kWidth - 2), kWidth - 2), y1 + 1 + i, x1 + 1, attr);
  kit::ShowMouse();
  kit::ReadKeyOrButton();
  // Without the wait and the flush, the click that closes the window could reach whatever reads
  // the mouse next.
  kit::WaitForButtonRelease();
  kit::FlushMouseQueue();
  kit::HideMouse();
  window.Erase();
  kit::ShowMouse();
}

}  // namespace kvn::ovr
