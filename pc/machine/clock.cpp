#include "pc/machine/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "pc/internal/machine/clock_internal.h"
#include "pc/internal/machine/layout.h"

namespace pc {
namespace {

using Steady = std::chrono::steady_clock;

// The timer chip ticks 1193182 times a second and the BIOS counts every
// 65536th: 18.2 a second, 1573040 (1800B0h) a day.
constexpr uint64_t kTicksPerDay = 0x1800B0;
uint64_t TicksOfMs(uint64_t ms) { return ms * 1193182ull / (65536ull * 1000ull); }

struct Clock {
  bool virtualOn = false;
  uint64_t virtualMs = 0;
  Steady::time_point start = Steady::now();
  uint64_t midnightMs = 0;  // time of day when the clock started
} clock;

uint64_t LocalTimeOfDayMs() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return uint64_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
}

void StoreTicks(uint64_t ms) {
  uint64_t sinceMidnight = clock.midnightMs + ms;
  uint32_t ticks = uint32_t(TicksOfMs(sinceMidnight) % kTicksPerDay);
  PokeW(layout::kBdaSeg, layout::kBdaTicks, uint16_t(ticks));
  PokeW(layout::kBdaSeg, layout::kBdaTicks + 2, uint16_t(ticks >> 16));
}

}  // namespace

uint64_t NowMs() {
  uint64_t ms =
      clock.virtualOn
          ? clock.virtualMs
          : uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - clock.start).count());
  StoreTicks(ms);
  return ms;
}

uint32_t BiosTicks() {
  NowMs();
  return uint32_t(PeekW(layout::kBdaSeg, layout::kBdaTicks)) | uint32_t(PeekW(layout::kBdaSeg, layout::kBdaTicks + 2))
                                                                   << 16;
}

namespace internal {

void Sleep(unsigned ms) {
  if (clock.virtualOn) {
    internal::AdvanceVirtualClock(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  NowMs();
}

// Boot restarts the clock, so NowMs counts from the PC's start.
void RestartClock() {
  clock.virtualOn = false;  // the console of the new PC chooses again
  clock.start = Steady::now();
  clock.virtualMs = 0;
  clock.midnightMs = LocalTimeOfDayMs();
  StoreTicks(0);
}

void UseVirtualClock(bool on) {
  if (on == clock.virtualOn) return;
  // Switching keeps the time the program has seen so far.
  uint64_t now = NowMs();
  clock.virtualOn = on;
  if (on) {
    clock.virtualMs = now;
  } else {
    clock.start = Steady::now() - std::chrono::milliseconds(now);
  }
}

void AdvanceVirtualClock(uint64_t ms) {
  if (!clock.virtualOn) return;
  clock.virtualMs += ms;
  StoreTicks(clock.virtualMs);
}

}  // namespace internal
}  // namespace pc
