#include "pc/bios/keyboard.h"

#include "pc/internal/bios/input.h"
#include "pc/internal/bios/keyboard_state.h"
#include "pc/internal/machine/active_console.h"
#include "pc/internal/mouse/mouse_state.h"
#include "pc/machine/memory.h"
#include "pc/video/video.h"

namespace pc {
namespace {

bool booted = false;

uint16_t Next(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset >= kKbdBufferEnd ? kKbdBufferStart : offset;
}

bool Valid(uint16_t offset) {
  return offset >= kKbdBufferStart && offset < kKbdBufferEnd && (offset - kKbdBufferStart) % 2 == 0;
}

// Programs move head and tail themselves; pointers that leave the ring
// would make the BIOS read outside it, so such a buffer starts empty again.
void Pointers(uint16_t& head, uint16_t& tail) {
  head = PeekW(kBiosSeg, kKbdHead);
  tail = PeekW(kBiosSeg, kKbdTail);
  if (!Valid(head) || !Valid(tail)) {
    head = tail = kKbdBufferStart;
    PokeW(kBiosSeg, kKbdHead, head);
    PokeW(kBiosSeg, kKbdTail, tail);
  }
}

bool Take(uint16_t& code, bool remove) {
  if (!booted) return false;
  internal::MoveWaitingKeys();
  uint16_t head, tail;
  Pointers(head, tail);
  if (head == tail) return false;
  code = PeekW(kBiosSeg, head);
  if (remove) PokeW(kBiosSeg, kKbdHead, Next(head));
  return true;
}

}  // namespace

namespace internal {

void InitKeyboard() {
  booted = true;
  DropWaitingKeys();
  PokeW(kBiosSeg, kKbdHead, kKbdBufferStart);
  PokeW(kBiosSeg, kKbdTail, kKbdBufferStart);
  PokeB(kBiosSeg, kShiftFlags, 0);
  PokeB(kBiosSeg, kShiftFlags + 1, 0);
}

int KeysBuffered() {
  if (!booted) return 0;
  uint16_t head, tail;
  Pointers(head, tail);
  int n = (tail - head) / 2;
  return n < 0 ? n + (kKbdBufferEnd - kKbdBufferStart) / 2 : n;
}

}  // namespace internal

uint16_t ReadKey() {
  uint16_t code = 0;
  while (!Take(code, true)) {
    Console* console = internal::ActiveConsole();
    if (!booted || !console) return 0x011B;  // nothing can ever come
    // The BIOS knows nothing of the mouse: events waiting in the driver's
    // queue must not make this wait return at once and spin.
    FlushScreen();
    console->Wait(-1);
  }
  return code;
}

bool PeekKey(uint16_t& code) {
  PollInput();
  return Take(code, false);
}

bool KeyPressed() {
  uint16_t code;
  return PeekKey(code);
}

bool StuffKey(uint16_t code) {
  if (!booted) return false;
  uint16_t head, tail;
  Pointers(head, tail);
  uint16_t next = Next(tail);
  if (next == head) return false;  // full: the PC beeps and drops the key
  PokeW(kBiosSeg, tail, code);
  PokeW(kBiosSeg, kKbdTail, next);
  return true;
}

uint8_t ShiftFlags() { return booted ? PeekB(kBiosSeg, kShiftFlags) : 0; }

void SetShiftFlags(uint8_t flags) {
  if (booted) PokeB(kBiosSeg, kShiftFlags, flags);
}

bool WaitForInput(int timeoutMs) {
  FlushScreen();
  internal::MoveWaitingKeys();
  if (internal::KeysBuffered() > 0 || internal::MouseEventsQueued() > 0) return true;
  Console* console = internal::ActiveConsole();
  if (!console) return false;
  bool got = console->Wait(timeoutMs);
  internal::MoveWaitingKeys();
  return got || internal::KeysBuffered() > 0 || internal::MouseEventsQueued() > 0;
}

void PollInput() {
  if (Console* console = internal::ActiveConsole()) console->Poll();
  internal::MoveWaitingKeys();
}

void DropWaitingKeys() { internal::DropWaitingKeys(); }

}  // namespace pc
