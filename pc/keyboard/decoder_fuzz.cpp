// Fuzz target: terminal input as it comes, all at once and cut into pieces.
// Input: one byte that chooses the cuts, then the bytes the terminal sent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/internal/keyboard/decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool SameEvent(const pc::InputEvent& a, const pc::InputEvent& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case pc::InputEvent::Key: return a.key == b.key && a.mods == b.mods;
    case pc::InputEvent::Mouse:
      return a.mods == b.mods && a.mouse.kind == b.mouse.kind && a.mouse.button == b.mouse.button &&
             a.mouse.buttons == b.mouse.buttons && a.mouse.row == b.mouse.row && a.mouse.col == b.mouse.col;
    case pc::InputEvent::Locks: return a.locks == b.locks && a.lockMask == b.lockMask;
  }
  return false;
}

// The events make sense one after another: keys have a code, a button goes
// down only when it is up and up only when it is down, every event says
// which buttons stay held, and the decoder ends up believing the same.
void CheckEvents(const std::vector<pc::InputEvent>& events, const pc::KeyDecoder& decoder) {
  uint8_t held = 0;
  for (const auto& e : events) {
    if (e.kind == pc::InputEvent::Key) FUZZ_CHECK(e.key != 0);
    if (e.kind == pc::InputEvent::Locks) FUZZ_CHECK(e.lockMask != 0 && (e.locks & ~e.lockMask) == 0);
    if (e.kind != pc::InputEvent::Mouse) continue;
    const pc::MouseEvent& m = e.mouse;
    FUZZ_CHECK(m.row >= 0 && m.col >= 0);
    if (m.kind == pc::MouseEvent::Press) {
      FUZZ_CHECK(m.button != 0 && !(held & m.button));
      held |= m.button;
    } else if (m.kind == pc::MouseEvent::Release) {
      FUZZ_CHECK(m.button != 0 && (held & m.button));
      held &= uint8_t(~m.button);
    }
    FUZZ_CHECK(m.buttons == held);
  }
  FUZZ_CHECK(decoder.HeldButtons() == held);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t cuts = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  pc::KeyDecoder whole;
  std::vector<pc::InputEvent> wholeEvents;
  whole.Feed(bytes, wholeEvents);

  // The same bytes as a slow line delivers them: pieces of 1 to 8 bytes.
  pc::KeyDecoder pieces;
  std::vector<pc::InputEvent> pieceEvents;
  for (size_t pos = 0; pos < bytes.size();) {
    cuts = cuts * 1103515245u + 12345u;
    size_t len = 1 + (cuts >> 16) % 8;
    pieces.Feed(bytes.substr(pos, len), pieceEvents);
    pos += len;
  }
  FUZZ_CHECK(pieceEvents.size() == wholeEvents.size());
  for (size_t i = 0; i < wholeEvents.size(); ++i) FUZZ_CHECK(SameEvent(wholeEvents[i], pieceEvents[i]));
  FUZZ_CHECK(whole.Pending() == pieces.Pending());

  whole.Timeout(wholeEvents);
  FUZZ_CHECK(!whole.Pending());
  // Never more events than bytes: every event stands for at least one byte.
  FUZZ_CHECK(wholeEvents.size() <= bytes.size());
  CheckEvents(wholeEvents, whole);
  return 0;
}
