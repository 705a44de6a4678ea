#include "run/program_runner.h"

#include <cstring>
#include <string>

#include "common/flush_keyboard.h"
#include "common/prompt_line.h"
#include "core/overlaid.h"
#include "kit/dos_error_words.h"
#include "kit/dos_services.h"
#include "kit/environment.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"
#include "pc/machine/memory.h"
#include "pc/mouse/mouse.h"
#include "pc/program/exec.h"
#include "pc/video/video.h"
#include "settings/config_block.h"

namespace kvn {

const std::string_view kShellPrompt =
    "$_$e[0;41m$e[1m\xDD\xDD$e[44m\xB0\xB0$e[40m$e[33m$d$_$e[37m$e[41m\xDD\xDD\xDD\xDD"
    "$e[0m$e[1m Type \"EXIT\" for Kestravolin$_$P$G";

namespace {

constexpr std::string_view kPromptVar = "PROMPT";
constexpr std::string_view kShell = "COMMAND.COM";
constexpr size_t kMaxCommandLine = 255;

// The run in progress.
struct RunState {
  kit::EnvRec before;   // the environment current before the run
  kit::EnvRec copy;     // the child's, with the shell prompt
  pc::FarPtr screen{};  // ScreenSaveBuffer: the screen DOS shows
  uint32_t screenBytes = 0;
  pc::FarPtr mainScreen{};  // the file manager's screen from before the run
} run;

int pauseWhenChildFails = 0;  // PauseWhenChildFails standing

bool IsProgramExtension(std::string_view word) {
  std::string ext = kit::UpperCase(kit::ExtPart(word));
  return ext == "COM" || ext == "EXE" || ext == "BAT";
}

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  uint32_t done = 0;
  pc::WriteFile(1, line.data(), uint32_t(line.size()), done);
}

uint32_t ScreenBytes() { return uint32_t(kit::ScreenWidth()) * 2 * uint32_t(kit::ScreenHeight()); }

void SaveScreen() {
  if (run.screen.IsNull()) return;
  std::memcpy(pc::Mem(run.screen), pc::ScreenCells(), std::min(run.screenBytes, ScreenBytes()));
}

void RestoreScreen(pc::FarPtr from) {
  if (from.IsNull() || run.screenBytes != ScreenBytes()) return;
  std::memcpy(pc::ScreenCells(), pc::Mem(from), run.screenBytes);
  pc::InvalidateScreen();
}

// The child's environment: a copy of the current one with PROMPT set to
// the shell prompt and the program's own name behind the variables.
void MakeChildEnvironment() {
  run.before = kit::CurrentEnvironment();
  run.copy = {};
  std::string current = kit::GetEnvVar(run.before, kPromptVar);
  uint32_t size = run.before.size;
  if (current.size() < kShellPrompt.size()) size += uint32_t(kShellPrompt.size() - current.size());
  // The block holds the strings that are there now, whatever its size says.
  size = std::max<uint32_t>(size, uint32_t(kit::EnvironmentUsed(run.before)) + uint32_t(kShellPrompt.size()) + 8);
  if (size > 0x7FF0) size = 0x7FF0;
  kit::EnvRec copy;
  if (!kit::NewEnvironment(copy, uint16_t(size))) return;
  std::string name = kit::EnvProgramName(run.before);
  if (!kit::CopyEnvironment(run.before, copy) || !kit::SetEnvVar(copy, kPromptVar, kShellPrompt) ||
      (!name.empty() && !kit::SetEnvProgramName(copy, name))) {
    kit::DisposeEnvironment(copy);
    return;
  }
  run.copy = copy;
  kit::MakeCurrentEnvironment(run.copy);
}

void RestoreEnvironment() {
  if (run.copy.seg == 0) return;
  kit::MakeCurrentEnvironment(run.before);
  kit::DisposeEnvironment(run.copy);
}

std::string SwapLine(std::string_view lead, std::string_view direction) {
  return std::string(lead) + "Swap " + std::to_string(BytesToSwap()) + " bytes, Kestravolin " + std::string(direction) +
         (EmsAllocated() ? " EMS..." : " Disk...");
}

// Nothing ran: the image could not be moved out of the way.
std::string SwapFailureText(SwapFailure failure) {
  switch (failure) {
    case SwapFailure::EmsCopy: return "Unable to write Kestravolin to EMS!";
    case SwapFailure::FileWrite: {
      std::string full;
      if (pc::FullDosPath(kSwapFileName, full) != pc::kDosOk) full = std::string(kSwapFileName);
      const uint16_t error = LastSwapWriteError();
      return "Unable to write Kestravolin to the swap file " + full + ": " +
             (error == 0 ? std::string("the disk is full") : kit::DosErrorWords(error)) + "!";
    }
    case SwapFailure::Shrink: return "DOS refused to free the memory for the program!";
    case SwapFailure::None: break;
  }
  return {};
}

}  // namespace

void OnRunEvent(RunEvent event) {
  switch (event) {
    case RunEvent::BeforeRun:
      SaveScreen();
      // The terminal shows its own screen from here to the end of the run:
      // the swap lines, the child's output and the pause one below the other.
      pc::LendTerminal();
      WriteLine(SwapLine("", "to"));
      MakeChildEnvironment();
      kit::NormalCursor();
      break;
    case RunEvent::AfterRun: {
      const uint16_t exitCode = pauseWhenChildFails > 0 ? pc::DosExitCode() : 0;
      if (exitCode != 0)
        WriteLine((exitCode >> 8) != 0 ? " The program was stopped. "
                                       : " The program ended with exit code " + std::to_string(exitCode & 0xFF) + ". ");
      WriteLine(" Returning to Kestravolin... ");
      WriteLine(SwapLine(" ", "from") + " ");
      if (Config().PauseAfterRun || exitCode != 0) {
        WriteLine(" Press key to return to Kestravolin... ");
        kit::ReadKeyOnly();
        common::FlushKeyboard();
      }
      RestoreEnvironment();
      kit::HideCursor();
      break;
    }
    case RunEvent::RunFinished: RestoreScreen(run.screen); break;
  }
}

PauseWhenChildFails::PauseWhenChildFails() { ++pauseWhenChildFails; }
PauseWhenChildFails::~PauseWhenChildFails() { --pauseWhenChildFails; }

void RunCommandLine(std::string_view commandLine) {
  std::string line(commandLine.substr(0, kMaxCommandLine));
  const uint8_t mode = pc::VideoMode();
  const bool font8x8 = kit::ScreenHeight() > 25;
  // The file manager's screen is put back at the end when the screen has
  // its old size; otherwise the windows adapt and draw themselves anew.
  run.screenBytes = ScreenBytes();
  run.mainScreen = pc::GetMem(run.screenBytes);
  if (!run.mainScreen.IsNull()) std::memcpy(pc::Mem(run.mainScreen), pc::ScreenCells(), run.screenBytes);
  kit::HideMouse();
  kit::SetBlink(true);
  kit::FullScreenWindow();
  kit::SetTextAttr(0x07);
  kit::ClearWindow();
  kit::NormalCursor();
  pc::MouseHook hook = pc::MouseGetHook();
  pc::MouseSetHook(nullptr);

  run.screen = pc::GetMem(run.screenBytes);

  std::string word = FirstWord(line, 1);
  std::string ext = kit::UpperCase(kit::ExtPart(word));
  if (line != kShell && !IsProgramExtension(word)) {
    line = std::string(kShell);
    word = line;
    ext = "COM";
  }
  std::string full;
  bool found = kit::FindOnPath(word, full);
  if (ext == "BAT" || line == kShell) found = false;
  // The second interpreter is the one COMSPEC names: this PC's COMMAND.COM
  // stands beside the program, not necessarily along PATH.
  if (line == kShell) {
    std::string comspec = kit::GetEnvVar(kit::CurrentEnvironment(), "COMSPEC");
    if (kit::FileExists(comspec)) line = comspec;
  }

  int16_t result = RunSwapped(line, !found, OnRunEvent, kSwapFileName);
  pc::DosError();
  bool failed = result != 0;
  if (result == kRunNoStore) {
    WriteLine("Unable to allocate EMS or Disk space!");
  } else if (result == kRunSwapFailed && LastSwapFailure() != SwapFailure::None) {
    WriteLine(SwapFailureText(LastSwapFailure()));
  } else if (failed) {
    WriteLine("DOS error! " + std::to_string(result));
  }
  if (failed) {
    // The screen is set anew just below: without a key the message would
    // be gone before it could be read.
    WriteLine(" Press key to return to Kestravolin... ");
    kit::ReadKeyOnly();
    common::FlushKeyboard();
  }
  pc::ReturnTerminal();

  if (Config().TallScreen == 1 && int(kit::CurrentDisplay()) >= int(pc::DisplayClass::Ega)) kit::SelectFont8x8(true);
  pc::SetVideoMode(mode);
  if (font8x8) kit::SelectFont8x8(true);
  if (!run.screen.IsNull()) pc::FreeMem(run.screen, run.screenBytes);
  run.screen = {};
  RestoreScreen(run.mainScreen);
  if (!run.mainScreen.IsNull()) pc::FreeMem(run.mainScreen, run.screenBytes);
  run.mainScreen = {};
  kit::HideCursor();
  kit::SetBlink(false);
  int buttons = 0;
  pc::MouseReset(buttons);
  pc::MouseSetHook(hook);
  kit::FullScreenWindow();
  if (kit::MouseInstalled()) {
    kit::SetMouseWindow(1, 1, kit::ScreenWidth(), kit::ScreenHeight());
    kit::SetTextPointer(0x0000, uint16_t(PairAttr(kMousePair) << 8 | Config().MouseCursorChar));
    kit::ShowMouse();
  }
}

void RunProgram(std::string_view commandLine, bool askEdit) {
  std::string line(commandLine.substr(0, kMaxCommandLine));
  if (!IsProgramExtension(FirstWord(line, 1))) return;
  if (pc::MouseGetStatus().buttons != 0) {
    kit::WaitForButtonRelease();
  }
  kit::FlushMouseQueue();
  if (askEdit) {
    const int rows = kit::ScreenHeight();
    kit::WriteAt("Press <ESC> or <Right Mouse> to quit.  You may edit line before running.", rows - 1, 1, 0x07);
    bool accepted = false;
    common::PromptLine(" <ENTER> to run: ", line, rows, 1, 90, 63, accepted);
    kit::FillCells(rows - 1, 1, kit::ScreenWidth(), ' ', 0x07);
    if (!accepted) return;
  }
  std::string word = FirstWord(line, 1);
  std::string full;
  // The shell is the PC's own COMMAND.COM, wherever it stands: the PC finds
  // it even when COMSPEC names a place no drive holds.
  const bool shell = line == kShell;
  if (word.empty() || !(shell || kit::FileExists(word) || kit::FindOnPath(word, full))) return;
  std::string dir = kit::DirPart(word);
  if (!dir.empty()) {
    if (dir.size() >= 2 && dir[1] == ':') kit::SelectDrive(dir[0]);
    if (!(dir.size() == 2 && dir[1] == ':')) pc::ChangeDir(dir);
    pc::DosError();
  }
  RunCommandLine(line);
}

}  // namespace kvn
