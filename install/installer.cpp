/*
 * Runs the install dialogue on a text screen: it asks for a source and a destination, confirms
 * them, copies the listed files one by one and queues the keystrokes that start the installed
 * program. RunInstaller drives the rest and carries the answers in one State. Two endings are
 * possible: FailureEnding prints manual instructions and returns 1, while the normal one clears
 * the screen, enters the destination and fills the keyboard buffer. Declining the copy also takes
 * the normal ending, so exit code 0 does not prove that files were copied.
 */
#include "install/installer.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/copy_file.h"
#include "common/make_dirs.h"
#include "common/prompt_line.h"
#include "common/version.h"
#include "kit/colors.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dirs.h"
#include "pc/dos/files.h"
#include "pc/machine/memory.h"

namespace install {
namespace {

struct State {
  std::string source;
  std::string dest;
  bool accepted = false;
  bool escaped = false;
};

// The way a run of the copying ends.
enum class Outcome { Done, Failed };

int Rows() { return kit::ScreenHeight(); }

// Centred on row `row` of the full-screen window: from column
// (width div 2) + 1 - (length div 2).
void CenterOnRow(std::string_view text, int row, uint8_t attr) {
  // For 80 columns and the 41-cell title block this gives 41 - 20 = 21, so the block fills columns
  // 21 to 61.
  const int col = kit::ScreenWidth() / 2 + 1 - int(text.size()) / 2;
  kit::WriteAt(text, row, col, attr);
}

// Goes through file handle 1, not the window routines, so the text lands at the cursor and the
// caller has to place that first.
void WriteStdout(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  uint32_t done = 0;
  pc::WriteFile(1, text.data(), uint32_t(text.size()), done);
}

// One line from the keyboard: the keys up to Enter.
void ReadLine() {
  // Only the low byte, the character, is compared; other keys are read and discarded.
  while (uint8_t(kit::ReadKeyOnly()) != 0x0D) {
  }
}

std::string CurrentDirectory() {
  std::string dir;
  // If the directory can't be read, the root of the current drive is offered instead.
  if (pc::GetCurrentDir(0, dir) != 0) dir = std::string(1, kit::CurrentDriveLetter()) + ":\\";
  return kit::AddBackslash(dir);
}

void EntryScreen() {
  kit::SetTextAttr(0x07);
  kit::HideCursor();
  kit::SetBlink(false);
  kit::FullScreenWindow();
  kit::ClearWindow();
  kit::InitMouse();
  if (kit::MouseInstalled()) kit::SetTextPointer(0x0000, uint16_t(kit::ColorMono(0xCE, 0x70) << 8 | 0x01));
}

void ShowTexts() {
  CenterOnRow("This installation utility will copy needed files to a directory you select.", 1, 0x07);
  CenterOnRow("If the directory does not exist install will create one for you.  If the", 2, 0x07);
  CenterOnRow("install is successful, install will automatically start KESTRAVOLIN.", 3, 0x07);
  CenterOnRow("<ESC> or <RIGHT MOUSE> to quit install", 18, 0x0E);
  const std::string blank(kTitleWidth, ' ');
  // On 25 rows the block starts at row 6 and its seven rows end at row 12.
  const int top = Rows() - 19;
  CenterOnRow(blank, top, 0xF0);
  CenterOnRow(kit::Center("KESTRAVOLIN INSTALLATION UTILITY V" + std::string(common::kDosVersion), kTitleWidth),
              top + 1, 0xF0);
  for (size_t i = 0; i < kNoticeLines.size(); ++i)
    CenterOnRow(kit::Center(kNoticeLines[i], kTitleWidth), top + 2 + int(i), 0xF0);
  CenterOnRow(blank, top + 6, 0xF0);
}

void RestoreScreen() {
  kit::SetBlink(true);
  kit::NormalCursor();
  kit::SetTextAttr(0x07);
  kit::FullScreenWindow();
  kit::ClearWindow();
}

int FailureEnding() {
  kit::SetBlink(true);
  common::SoundBell();
  kit::FullScreenWindow();
  kit::NormalCursor();
  kit::SetTextAttr(0x07);
  kit::ClearWindow();
  kit::GotoRowCol(1, 1);
  // The last line names the program as it is started: KVN.
  for (std::string_view line : {"", "Kestravolin Install failed !", "",
                                "To install without using INSTALL.EXE make a directory  ie. MKDIR KVNDIR",
                                "on your hardrive.  Then copy KVN.EXE, KVN.OVR, README,",
                                "KVN.MAN & KVN.ICO to the directory.  Go to", "directory and type KVN enter"})
    WriteStdout(line);
  return 1;
}

Outcome MakeDirectoryAndCopy(State& s) {
  s.dest = kit::AddBackslash(s.dest);
  switch (common::ConfirmTargetDir(s.dest)) {
    case common::TargetDir::Ready: break;
    // Declining counts as Done, so the caller goes on to the normal ending with nothing copied.
    case common::TargetDir::Declined: return Outcome::Done;
    case common::TargetDir::Failed: return Outcome::Failed;
  }
  const int lineRow = Rows() - 2;
  for (const DistFile& file : kDistFiles) {
    const std::string from = s.source + std::string(file.name);
    const std::string to = s.dest + std::string(file.name);
    // The name is tested so that the swap is offered for this file alone; the files after it are
    // read from the same source path, hence from whichever disk is then in the drive.
    if (file.name == "KVN.OVR" && !kit::FileExists(from)) {
      kit::WriteAt("Place disk 2 in drive and press enter", Rows(), 1, 0x4E);
      ReadLine();
      kit::FillCells(Rows(), 1, kit::ScreenWidth(), 0, 0x07);
    }
    // Checked again after the swap, and for each file: one missing from the source ends the
    // installation, leaving earlier copies in place.
    if (!kit::FileExists(from)) return Outcome::Failed;
    kit::WriteCentered(file.copyingLine, lineRow, 1, 80, 0xF0);
    // Only an escape stops the run; after any other result, such as a kept old file, the loop goes
    // on with the next file.
    if (common::CopyFileWithPrompt(from, to, true) == common::PromptedCopy::Escaped) return Outcome::Failed;
    if (file.name == "KVN.EXE" || file.name == "KVN.OVR") kit::FillCells(lineRow, 1, 80, ' ', 0xF0);
  }
  return Outcome::Done;
}

// The destination's drive first, then its directory; where either fails
// the program stays where it was.
bool EnterDirectory(std::string_view dest) {
  const std::string dir = kit::DirPart(dest);
  if (dir.size() >= 2 && dir[1] == ':') {
    const char before = kit::CurrentDriveLetter();
    if (!kit::SelectDrive(dir[0]) || kit::CurrentDriveLetter() != kit::UpCase(dir[0])) return false;
    // A bare drive such as "C:" names no directory, so selecting the drive is enough.
    if (dir.size() == 2) return true;
    if (pc::ChangeDir(dir) != 0) {
      // The drive has already changed here, so it is put back before reporting failure.
      kit::SelectDrive(before);
      return false;
    }
    return true;
  }
  return !dir.empty() && pc::ChangeDir(dir) == 0;
}

}  // namespace

int PlaceKeystrokes(std::string_view text) {
  int placed = 0;
  for (size_t i = 0; i < text.size() && i < 15; ++i) {
    const uint16_t head = pc::PeekW(pc::kBiosSeg, pc::kKbdHead);
    const uint16_t tail = pc::PeekW(pc::kBiosSeg, pc::kKbdTail);
    uint16_t next = uint16_t(tail + 2);
    // The buffer is a ring: with the tail at 0x3C, next becomes 0x3E, the end, and wraps to 0x1E.
    if (next >= pc::kKbdBufferEnd) next = pc::kKbdBufferStart;
    // Head equal to tail means empty, so one of the 16 slots stays unused and at most 15
    // keystrokes fit.
    if (next == head) continue;  // full: this keystroke is lost
    pc::PokeW(pc::kBiosSeg, tail, uint8_t(text[i]));
    // The tail moves only after the keystroke is stored, so it never takes in an unfilled slot.
    pc::PokeW(pc::kBiosSeg, pc::kKbdTail, next);
    ++placed;
  }
  return placed;
}

int RunInstaller() {
  State s;
  for (;;) {
    EntryScreen();
    // Both defaults are set again on each round, so answering no discards what was typed.
    s.source = CurrentDirectory();
    s.dest = std::string(kDefaultDest);
    ShowTexts();
    const int h = Rows();
    common::PromptLine(" Source Drive of KESTRAVOLIN to install ? ", s.source, h - 11, 1, 80, 30, s.accepted);
    if (!s.accepted) return FailureEnding();
    s.source = kit::AddBackslash(s.source);
    kit::WriteAt("  Source Drive of KESTRAVOLIN = " + s.source, h - 11, 1, 0x0F);
    common::PromptLine(" Destination Drive & path to install KESTRAVOLIN ? ", s.dest, h - 10, 1, 80, 30, s.accepted);
    if (!s.accepted) return FailureEnding();
    s.dest = kit::AddBackslash(s.dest);
    kit::WriteAt(" Destination Drive & path = " + s.dest, h - 10, 1, 0x0F);
    // Blanks the 38-character quit hint, which starts in the same column because its length is the
    // same.
    CenterOnRow(std::string(38, ' '), 18, 0x07);
    const bool yes = common::AskYesNo(s.escaped, "Is this correct for install to start ?");
    if (yes) {
      if (MakeDirectoryAndCopy(s) == Outcome::Failed) return FailureEnding();
      break;
    }
    // ESC leaves the loop without copying but still reaches the keystrokes below; a plain no
    // starts another round.
    if (s.escaped) break;
  }
  RestoreScreen();
  // Comes before the keystrokes are used, since KVN is typed without a path; if the directory
  // can't be entered, a bell sounds and the command runs from the current one.
  if (!EnterDirectory(s.dest)) common::SoundBell();
  PlaceKeystrokes("KVN");
  PlaceKeystrokes("\r");
  return 0;
}

}  // namespace install
