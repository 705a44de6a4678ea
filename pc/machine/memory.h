// The PC's memory: 1 MB of real bytes addressed by segment and offset, and the
// program's heap inside its DOS memory block.
#pragma once

#include <cstdint>

namespace pc {

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  constexpr bool IsNull() const { return seg == 0 && off == 0; }
  constexpr uint32_t Linear() const { return uint32_t(seg) * 16 + off; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// The memory array is 1 MB plus 64 KB so that any seg:off stays inside it.
constexpr uint32_t kMemoryBytes = 0x110000;

// A pointer into the PC's memory at `p`; bytes up to the end of the array may
// be reached through it.
uint8_t* Mem(FarPtr p);
uint8_t* MemLinear(uint32_t linear);

uint8_t PeekB(uint16_t seg, uint16_t off);
uint16_t PeekW(uint16_t seg, uint16_t off);  // little-endian, as on a PC
void PokeB(uint16_t seg, uint16_t off, uint8_t value);
void PokeW(uint16_t seg, uint16_t off, uint16_t value);

// The program's heap (the run-time's GetMem/FreeMem): blocks are taken from
// the top part of the program's memory block. A request that does not fit
// returns a null pointer. FreeMem must be given the size that GetMem got;
// a pointer or size that is not a block in use is refused (false) and
// changes nothing. Blocks come rounded up to 8 bytes, 8 at least; while the
// program's block is shrunk (4Ah) the heap ends where the block ends.
FarPtr GetMem(uint32_t size);
bool FreeMem(FarPtr p, uint32_t size);
uint32_t MemAvail();  // free bytes in the heap, all blocks together
uint32_t MaxAvail();  // the largest free block

// The running program's prefix segment; its environment segment is the word
// at offset 2Ch, its memory control block the paragraph below it.
uint16_t PrefixSeg();
// The program image starts right after the prefix, at PrefixSeg()+10h:0000;
// its first kRuntimeCodeBytes hold the run-time's interrupt code (the slots
// AddInterruptHandler hands out), the rest is the program's own.
constexpr uint32_t kRuntimeCodeBytes = 128;
FarPtr ImageOrg();

// The heap's bounds (as the run-time's HeapOrg/HeapPtr/HeapEnd give them).
// HeapPtr is the first byte above the highest block in use.
FarPtr HeapOrg();
FarPtr HeapPtr();
FarPtr HeapEnd();

// DOS's memory blocks on the chain below are in pc/dos/memory_blocks.h.

// There is no extended memory manager on this PC (INT 2Fh 4300h answers no).
bool XmsPresent();

// The disk transfer address (DOS 2Fh, 1Ah).
FarPtr GetDta();
void SetDta(FarPtr p);

}  // namespace pc
