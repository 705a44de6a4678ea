// The BIOS keyboard (INT 16h) and its data area. The buffer lives at
// 0040:001E..003D with its head word at 0040:001A and tail word at 0040:001C;
// programs may read and write those words directly.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kBiosSeg = 0x0040;
constexpr uint16_t kKbdHead = 0x001A;
constexpr uint16_t kKbdTail = 0x001C;
constexpr uint16_t kKbdBufferStart = 0x001E;
constexpr uint16_t kKbdBufferEnd = 0x003E;  // one past the last byte
constexpr uint16_t kShiftFlags = 0x0017;

namespace shift {
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08, kScrollLock = 0x10, kNumLock = 0x20,
                  kCapsLock = 0x40, kInsert = 0x80;
}

// The modifiers a terminal says were held with a key or a mouse report.
namespace mod {
constexpr uint8_t kShift = 0x01, kAlt = 0x02, kCtrl = 0x04;
}

// INT 16h 00h: waits for a key and takes it from the buffer (flushes the
// screen first). Scan code in the high byte, character in the low byte.
uint16_t ReadKey();
// INT 16h 01h: true when a key is waiting; its code is stored without taking it.
bool PeekKey(uint16_t& code);
bool KeyPressed();
// INT 16h 05h: puts a code at the tail; false when the buffer is full.
bool StuffKey(uint16_t code);
// Keys typed faster than the program reads them wait for room in the
// buffer and move in as it drains. A program that throws type-ahead away
// (moving the head to the tail) drops these as well with this call.
void DropWaitingKeys();
// INT 16h 02h.
uint8_t ShiftFlags();
void SetShiftFlags(uint8_t flags);

// Waits until a key is in the buffer or a mouse event arrived, or until
// `timeoutMs` passed (negative: no limit). Flushes the screen first. Returns
// true when something arrived. Components that read keys and mouse together
// wait here.
bool WaitForInput(int timeoutMs);

// Takes in whatever the terminal has sent so far without waiting.
void PollInput();

}  // namespace pc
