/*
 * Stands in for a terminal by feeding a queue of scripted input to the PC and recording what the
 * PC sends out. The queue, hook, counters and captured text live in one shared Script, which the
 * free functions fill and read and the console's methods drain and update. Wait turns a queued
 * item into input events; with the queue empty it tries the hook, then virtual time, then Esc.
 * Start replaces the Script, so input and hook must be set after it, while results stay readable
 * after Stop.
 */
#include "pc/console/headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <variant>

#include "pc/bios/keyboard.h"
#include "pc/internal/bios/input.h"
#include "pc/internal/keyboard/decoder.h"
#include "pc/internal/machine/active_console.h"
#include "pc/internal/machine/clock_internal.h"
#include "pc/internal/mouse/mouse_state.h"
#include "pc/video/video.h"

namespace pc {
namespace {

constexpr int kStarvedLimit = 1000;
// Timed waits with nothing scripted let virtual time pass; after this long
// in a row nothing more will come, and the wait counts as starved.
constexpr uint64_t kIdleLimitMs = 10 * 60 * 1000;

struct ScriptedMouse {
  MouseEvent event;
};
using Item = std::variant<uint16_t, std::string, ScriptedMouse>;

struct Script {
  std::deque<Item> items;
  headless::WaitHook hook;
  int starved = 0;
  int starvedInARow = 0;
  // Sum of timed waits that passed with no item and no promise from the hook.
  uint64_t idleMs = 0;
  // Mouse buttons now down, one bit each.
  uint8_t held = 0;
  std::string hostOutput;
  std::string hostErrors;
  int bells = 0;
  int frames = 0;
  KeyDecoder decoder;
};

Script script;

class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(const HeadlessOptions& options) : options_(options) {}

  bool Start(std::string&) override {
    // Also drops the old hook and any half-decoded bytes, so one run can't leak into the next.
    script = Script{};
    internal::UseVirtualClock(true);
    return true;
  }
  void Stop() override { internal::UseVirtualClock(false); }

  int Rows() const override { return options_.rows; }
  bool HasColor() const override { return options_.color; }
  bool HasMouse() const override { return options_.mouse; }

  void EnterScreen() override {}
  void Show(const ScreenFrame&, bool) override { ++script.frames; }

  // True means an item or an Esc was handed on, false that only virtual time passed.
  bool Wait(int timeoutMs) override {
    for (;;) {
      if (!script.items.empty()) {
        DeliverNext();
        script.starvedInARow = 0;
        script.idleMs = 0;
        return true;
      }
      bool more = false;
      if (script.hook) {
        // A copy runs: the hook may set another one, or none, while it runs.
        headless::WaitHook hook = script.hook;
        more = hook();
      }
      // Looked at before the hook's answer counts: a hook that pushes input and returns false
      // still gets it delivered.
      if (!script.items.empty()) continue;
      // The hook's promise keeps idleMs from growing. An untimed wait has no time to pass, so it
      // goes on to Esc even then.
      if (more && timeoutMs >= 0) {
        internal::AdvanceVirtualClock(uint64_t(timeoutMs));
        return false;
      }
      if (timeoutMs >= 0) {
        internal::AdvanceVirtualClock(uint64_t(timeoutMs));
        script.idleMs += uint64_t(timeoutMs);
        // With waits of 1000 ms, 599 return false and the 600th reaches 600000 and counts as
        // starved.
        if (script.idleMs < kIdleLimitMs) return false;
        script.idleMs = 0;
      }
      // Nothing more will come: Esc lets the program unwind.
      ++script.starved;
      // The first 999 in a row get Esc; the 1000th aborts before one is sent. Only a delivered
      // item or a new Start resets the run.
      if (++script.starvedInARow >= kStarvedLimit) {
        std::fprintf(stderr, "headless PC: the program waited %d times for input that never came\n", kStarvedLimit);
        std::abort();
      }
      internal::DeliverInput(InputEvent{.kind = InputEvent::Key, .key = 0x011B});
      return true;
    }
  }
  void Poll() override {}

  void WriteHost(int handle, std::string_view text) override {
    script.hostOutput.append(text);
    // Standard error text is in both strings, so hostOutput keeps the order of the two streams.
    if (handle == 2) script.hostErrors.append(text);
  }
  void Bell() override { ++script.bells; }
  void Suspend() override {}
  void Resume() override {}

 private:
  static void DeliverNext() {
    Item item = std::move(script.items.front());
    script.items.pop_front();
    if (auto* key = std::get_if<uint16_t>(&item)) {
      internal::DeliverInput(InputEvent{.kind = InputEvent::Key, .key = *key});
    } else if (auto* bytes = std::get_if<std::string>(&item)) {
      // A scripted chunk is complete: what is pending at its end has timed out.
      std::vector<InputEvent> events;
      script.decoder.Feed(*bytes, events);
      script.decoder.Timeout(events);
      internal::DeliverInput(events);
    } else {
      MouseEvent e = std::get<ScriptedMouse>(item).event;
      DeliverMouse(e);
      // A press straight followed by its release is a click: both arrive in
      // the same wait, as a quick click reaches a PC between two looks.
      if (e.kind == MouseEvent::Press && !script.items.empty()) {
        auto* next = std::get_if<ScriptedMouse>(&script.items.front());
        // A release of another button stays queued for the next wait.
        if (next && next->event.kind == MouseEvent::Release && next->event.button == e.button) {
          // Copied first, because next points into the item that pop_front destroys.
          MouseEvent release = next->event;
          script.items.pop_front();
          DeliverMouse(release);
        }
      }
    }
  }

  static void DeliverMouse(MouseEvent e) {
    // The event reports the buttons as they are after it: with 1 and 2 down held is 3, and
    // releasing 1 leaves 2.
    if (e.kind == MouseEvent::Press) script.held |= e.button;
    if (e.kind == MouseEvent::Release) script.held &= uint8_t(~e.button);
    if (e.kind == MouseEvent::Move) e.button = 0;
    e.buttons = script.held;
    internal::DeliverInput(InputEvent{.kind = InputEvent::Mouse, .mouse = e});
  }

  HeadlessOptions options_;
};

}  // namespace

std::unique_ptr<Console> MakeHeadlessConsole(const HeadlessOptions& options) {
  return std::make_unique<HeadlessConsole>(options);
}

namespace headless {

void PushKey(uint16_t code) { script.items.emplace_back(code); }

void PushTerminalBytes(const std::string& bytes) { script.items.emplace_back(bytes); }

void PushMouse(uint8_t kind, uint8_t button, int row, int col) {
  // Larger values are dropped silently, before the cast to Kind.
  if (kind > MouseEvent::Move) return;
  MouseEvent e;
  e.kind = MouseEvent::Kind(kind);
  e.button = button;
  e.row = row;
  e.col = col;
  script.items.emplace_back(ScriptedMouse{e});
}

// An empty hook removes the current one.
void SetWaitHook(WaitHook hook) { script.hook = std::move(hook); }

int StarvedWaits() { return script.starved; }

void AdvanceClock(uint64_t ms) { internal::AdvanceVirtualClock(ms); }

uint16_t ShownCell(int row, int col) {
  if (row < 0 || col < 0 || row >= ScreenRows() || col >= ScreenCols()) return 0;
  // Two bytes a cell: at 80 columns, row 1, column 2 starts at byte 164.
  const uint8_t* cell = ScreenCells() + (row * ScreenCols() + col) * 2;
  uint16_t value = uint16_t(cell[0] | cell[1] << 8);
  int prow, pcol;
  uint16_t screenMask, cursorMask;
  // Masks act on character and attribute together: 0741h with masks 77FFh and 7700h shows as
  // 7041h.
  if (internal::MousePointer(prow, pcol, screenMask, cursorMask) && prow == row && pcol == col)
    value = uint16_t((value & screenMask) ^ cursorMask);
  return value;
}

// Refers to the live string, which grows with later writes and is emptied by Start.
const std::string& HostOutput() { return script.hostOutput; }
const std::string& HostErrors() { return script.hostErrors; }

int BellCount() { return script.bells; }

int FramesShown() { return script.frames; }

}  // namespace headless
}  // namespace pc
