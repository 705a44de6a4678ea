#include <memory>
#include <string>

#include "pc/console/headless.h"
#include "pc/console/lent_terminal.h"
#include "pc/internal/bios/keyboard_state.h"
#include "pc/internal/console/host_text.h"
#include "pc/internal/console/streams.h"
#include "pc/internal/machine/active_console.h"
#include "pc/internal/mouse/mouse_state.h"
#include "pc/internal/video/screen_state.h"
#include "pc/video/video.h"

namespace pc {
namespace {

struct ConsoleState {
  std::unique_ptr<Console> console;
  internal::HostText hostText[2];  // standard output, standard error
  std::string partingLines;        // CP437, as the program wrote them
  unsigned screenClears = 0;       // ScreenClears() when partingLines began
  std::string partingErrors;       // standard error written while the screen was in use
  bool lent = false;               // the terminal shows its normal screen (LendTerminal)
};

ConsoleState state;

void ToHost(int handle, std::string_view bytes) {
  std::string text;
  int bells = 0;
  // Each stream has its own converter, because a CR at the end of one write is held back until the
  // next write on that stream.
  state.hostText[handle == 2].Convert(bytes, text, bells);
  if (!text.empty()) state.console->WriteHost(handle, text);
  for (; bells > 0; --bells) state.console->Bell();
}

void ToScreen(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = data[i];
    if (c == '\t') {
      // DOS's console driver turns tabs into blanks up to the next stop of 8.
      int row, col;
      GetCursorPos(row, col);
      do Teletype(' ');
      while (++col % 8 != 0 && col < ScreenCols());
      continue;
    }
    Teletype(c);
  }
  FlushIfDue();
}

// Lines of standard output since the program last cleared the screen; a
// mode set or a blank screen starts them anew.
void ForgetClearedLines() {
  if (internal::ScreenClears() == state.screenClears) return;
  state.partingLines.clear();
  state.screenClears = internal::ScreenClears();
}

}  // namespace

namespace internal {

bool InitConsole(BootOptions& options, std::string& error) {
  state = ConsoleState{};
  state.console = options.console ? std::move(options.console) : MakeHeadlessConsole();
  state.screenClears = ScreenClears();
  SetActiveConsole(state.console.get());
  if (!state.console->Start(error)) {
    SetActiveConsole(nullptr);
    state.console.reset();
    return false;
  }
  if (!options.machine.display)
    options.machine.display = state.console->HasColor() ? DisplayClass::Vga : DisplayClass::Mono;
  if (!options.machine.mouse) options.machine.mouse = state.console->HasMouse();
  InitKeyboard();
  InitVideo(*options.machine.display);
  InitMouse(*options.machine.mouse);
  return true;
}

void ShutdownConsole() {
  if (!state.console) return;
  state.console->Stop();
  ForgetClearedLines();
  // The screen is gone: what the program said last is repeated below the
  // shell's prompt, and held-back line ends are written out.
  std::string tail;
  int bells = 0;
  internal::HostText parting;
  parting.Convert(state.partingLines, tail, bells);
  parting.Finish(tail);
  for (auto& host : state.hostText) host.Finish(tail);
  if (!tail.empty()) state.console->WriteHost(1, tail);
  // What the program said on standard error went with the screen: it is
  // said again where standard error goes.
  std::string errors;
  internal::HostText errorText;
  errorText.Convert(state.partingErrors, errors, bells);
  errorText.Finish(errors);
  if (!errors.empty()) state.console->WriteHost(2, errors);
  ShutdownMouse();
  ShutdownVideo();
  SetActiveConsole(nullptr);
  state = ConsoleState{};
}

void WriteStdStream(int handle, const uint8_t* data, size_t size) {
  if (!state.console || !data || size == 0 || (handle != 1 && handle != 2)) return;
  if (!ScreenInUse() || state.lent) {
    ToHost(handle, std::string_view(reinterpret_cast<const char*>(data), size));
    return;
  }
  if (handle == 1) {
    ForgetClearedLines();
    if (ScreenBlank()) state.partingLines.clear();
    state.partingLines.append(reinterpret_cast<const char*>(data), size);
  } else {
    state.partingErrors.append(reinterpret_cast<const char*>(data), size);
  }
  ToScreen(data, size);
}

void SuspendConsole() {
  if (!state.console) return;
  if (!state.lent) FlushScreen();
  state.console->Suspend();
}

void ResumeConsole() {
  if (!state.console) return;
  if (state.lent) {
    state.console->ResumeInput();
    return;
  }
  state.console->Resume();
  // The child may have written over the terminal, so the whole picture has to be sent again.
  InvalidateScreen();
}

}  // namespace internal

void LendTerminal() {
  if (!state.console || state.lent) return;
  internal::SuspendConsole();
  state.console->ResumeInput();
  // Set only after SuspendConsole, which skips flushing the screen once `lent` is true.
  state.lent = true;
}

void ReturnTerminal() {
  if (!state.console || !state.lent) return;
  // Cleared first, or ResumeConsole would bring back only the keys and not the screen.
  state.lent = false;
  internal::ResumeConsole();
}

}  // namespace pc
