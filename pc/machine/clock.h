// Time as the program sees it: the BIOS tick counter (the run-time's Delay,
// which flushes the screen first, is in pc/video/video.h). Headless PCs run on a virtual clock that only moves when
// told to (or when the program waits), so tests never sleep.
#pragma once

#include <cstdint>

namespace pc {

uint64_t NowMs();      // milliseconds since the PC started
uint32_t BiosTicks();  // ticks since midnight (18.2 per second), as at 0040:006C

}  // namespace pc
