#include "pc/dos/memory_blocks.h"

#include <algorithm>

#include "pc/dos/errors.h"
#include "pc/internal/machine/layout.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

constexpr uint16_t kChainBroken = 7;
constexpr uint16_t kBadBlock = 9;

using layout::Mcb;
using layout::McbAt;

bool ValidKind(const Mcb& m) { return m.kind == layout::kMcbMiddle || m.kind == layout::kMcbLast; }

uint16_t NextMcb(uint16_t seg) { return uint16_t(seg + 1 + McbAt(seg).paragraphs); }

// Walks the chain; false when it is broken (a header that is not M or Z, or
// one that runs past the top of memory).
template <typename Visit>
bool Walk(Visit visit) {
  uint16_t top = layout::TopSeg();
  if (top == 0) return false;
  uint16_t seg = layout::FirstMcbSeg();
  for (int guard = 0; guard < 0x10000; ++guard) {
    Mcb& m = McbAt(seg);
    if (!ValidKind(m) || uint32_t(seg) + 1 + m.paragraphs > top) return false;
    if (!visit(seg, m)) return true;
    if (m.kind == layout::kMcbLast) return true;
    seg = NextMcb(seg);
  }
  return false;
}

// Joins `seg` with the free blocks that follow it.
void AbsorbFollowingFree(uint16_t seg) {
  Mcb& m = McbAt(seg);
  while (m.kind == layout::kMcbMiddle) {
    Mcb& next = McbAt(NextMcb(seg));
    if (!ValidKind(next) || next.owner != layout::kOwnerFree) return;
    m.paragraphs = uint16_t(m.paragraphs + 1 + next.paragraphs);
    m.kind = next.kind;
  }
}

// Cuts `seg` to `paragraphs`; the rest becomes a free block of its own.
void Split(uint16_t seg, uint16_t paragraphs) {
  Mcb& m = McbAt(seg);
  if (m.paragraphs <= paragraphs) return;
  uint16_t restSeg = uint16_t(seg + 1 + paragraphs);
  Mcb& rest = McbAt(restSeg);
  rest = {};
  rest.kind = m.kind;
  rest.owner = layout::kOwnerFree;
  rest.paragraphs = uint16_t(m.paragraphs - paragraphs - 1);
  m.kind = layout::kMcbMiddle;
  m.paragraphs = paragraphs;
  AbsorbFollowingFree(restSeg);
}

// The header of the block at `segment`, when it is one of the chain's.
bool FindBlock(uint16_t segment, uint16_t& mcbSeg, uint16_t& error) {
  bool found = false;
  bool intact = Walk([&](uint16_t seg, Mcb& m) {
    if (uint16_t(seg + 1) == segment && m.owner != layout::kOwnerFree) found = true;
    return !found;
  });
  if (!intact) {
    error = kChainBroken;
    return false;
  }
  if (!found) {
    error = kBadBlock;
    return false;
  }
  mcbSeg = uint16_t(segment - 1);
  return true;
}

uint16_t Fail(uint16_t code) {
  SetDosError(code);
  return code;
}

}  // namespace

uint16_t DosAllocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  segment = 0;
  largest = 0;
  uint16_t chosen = 0;
  bool intact = Walk([&](uint16_t seg, Mcb& m) {
    if (m.owner != layout::kOwnerFree) return true;
    AbsorbFollowingFree(seg);                             // DOS joins free neighbours as it walks
    largest = std::max(largest, uint16_t{m.paragraphs});  // a copy: the record is packed
    if (m.paragraphs < paragraphs || paragraphs == 0) return true;
    chosen = seg;
    return false;
  });
  if (!intact) return Fail(kChainBroken);
  if (chosen == 0) return Fail(kNotEnoughMemory);
  Split(chosen, paragraphs);
  McbAt(chosen).owner = PrefixSeg() ? PrefixSeg() : layout::kOwnerDos;
  segment = uint16_t(chosen + 1);
  largest = paragraphs;
  return kDosOk;
}

uint16_t DosFreeBlock(uint16_t segment) {
  uint16_t mcbSeg = 0, error = 0;
  if (!FindBlock(segment, mcbSeg, error)) return Fail(error);
  // Freeing the program's own block would pull the heap from under it.
  if (segment == PrefixSeg()) return Fail(kBadBlock);
  McbAt(mcbSeg).owner = layout::kOwnerFree;
  AbsorbFollowingFree(mcbSeg);
  return kDosOk;
}

uint16_t DosResizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  largest = 0;
  uint16_t mcbSeg = 0, error = 0;
  if (!FindBlock(segment, mcbSeg, error)) return Fail(error);
  Mcb& m = McbAt(mcbSeg);
  if (paragraphs <= m.paragraphs) {
    Split(mcbSeg, paragraphs);
    largest = paragraphs;
    return kDosOk;
  }
  // What the block could grow to: itself and the free blocks right after.
  uint32_t room = m.paragraphs;
  for (uint16_t seg = mcbSeg; McbAt(seg).kind == layout::kMcbMiddle;) {
    seg = NextMcb(seg);
    const Mcb& next = McbAt(seg);
    if (!ValidKind(next) || next.owner != layout::kOwnerFree) break;
    room += 1 + next.paragraphs;
  }
  if (room < paragraphs) {
    largest = uint16_t(std::min<uint32_t>(room, 0xFFFF));
    return Fail(kNotEnoughMemory);
  }
  AbsorbFollowingFree(mcbSeg);
  Split(mcbSeg, paragraphs);
  largest = paragraphs;
  return kDosOk;
}

}  // namespace pc
