// Where things sit in the PC's first megabyte, and the program's block as
// Boot laid it out. Shared by the memory, heap, vector and program code of
// the machine; nothing above pc/ includes this.
#pragma once

#include "pc/internal/inside_pc.h"

#include <cstddef>
#include <cstdint>

#include "pc/machine/memory.h"

namespace pc::layout {

// clang-format off
// What                          Segment / size
constexpr uint16_t kIvtSeg          = 0x0000;   // 256 far pointers
constexpr uint16_t kBdaSeg          = 0x0040;   // BIOS data area
constexpr uint16_t kFirstMcbSeg     = 0x0400;   // below it: the DOS kernel's own 16 KB
constexpr uint16_t kEmsFrameSeg     = 0xE000;   // 64 KB page frame, four 16 KB pages
constexpr uint16_t kRomSeg          = 0xF000;   // handler entries of the PC's own services
constexpr uint16_t kEmmDriverSeg    = 0xF100;   // the EMS driver's header ("EMMXXXX0" at 0Ah)
constexpr uint16_t kPspParas        = 0x0010;   // 256 bytes
constexpr uint16_t kEnvMaxBytes     = 0x8000;   // DOS's limit for one environment
// clang-format on

// The BIOS data area fields the machine itself keeps.
constexpr uint16_t kBdaEquipment = 0x0010;
constexpr uint16_t kBdaMemoryKB = 0x0013;
constexpr uint16_t kBdaTicks = 0x006C;     // dword, 18.2 per second since midnight
constexpr uint16_t kBdaMidnight = 0x0070;  // byte, set when the count passed midnight
constexpr uint16_t kBdaKbdStart = 0x0080;  // word: offset of the keyboard buffer
constexpr uint16_t kBdaKbdEnd = 0x0082;    // word: one past its end

// The memory control block, 16 bytes just below the block it describes.
#pragma pack(push, 1)
struct Mcb {
  uint8_t kind;         // 00h 'M', or 'Z' for the last block
  uint16_t owner;       // 01h PSP of the owner, 0 free, 8 DOS
  uint16_t paragraphs;  // 03h size of the block, header not counted
  uint8_t reserved[3];  // 05h
  char name[8];         // 08h program name (DOS 4 and later), NUL-padded
};
#pragma pack(pop)
static_assert(sizeof(Mcb) == 16 && offsetof(Mcb, paragraphs) == 3 && offsetof(Mcb, name) == 8);

constexpr uint8_t kMcbMiddle = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr uint16_t kOwnerFree = 0;
constexpr uint16_t kOwnerDos = 8;

Mcb& McbAt(uint16_t mcbSeg);

// The program's own block, as Boot left it.
uint16_t EnvSeg();         // its environment block
uint16_t TopSeg();         // first paragraph above conventional memory
uint16_t FirstMcbSeg();    // where the chain of memory control blocks starts
uint16_t ProgramEndSeg();  // first paragraph above the program's block now

// The first bytes of the program image hold the run-time's interrupt code:
// slots of kHandlerSlotBytes that vectors of C++ handlers point at.
constexpr uint16_t kHandlerSlots = 32;
constexpr uint16_t kHandlerSlotBytes = 4;
static_assert(kHandlerSlots * kHandlerSlotBytes == kRuntimeCodeBytes);
FarPtr HandlerSlot(uint16_t index);

// The heap's own bring-up (heap.cpp).
void ResetHeap(uint32_t orgLinear, uint32_t endLinear);

}  // namespace pc::layout
