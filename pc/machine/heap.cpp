// The run-time's heap: blocks from HeapOrg upwards, and a free list kept
// inside the free blocks themselves, as the run-time keeps it.
#include <algorithm>

#include "pc/internal/machine/layout.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

constexpr uint32_t kGrain = 8;
constexpr uint32_t kNone = 0;

// The record at the start of every free block below HeapPtr.
struct FreeRec {
  uint32_t next;  // linear address of the next free block, kNone at the end
  uint32_t size;
};
static_assert(sizeof(FreeRec) == kGrain);

struct Heap {
  uint32_t org = 0, ptr = 0, end = 0;
  uint32_t freeList = kNone;  // lowest free block first
} heap;

FreeRec ReadRec(uint32_t at) {
  const uint8_t* p = MemLinear(at);
  auto word = [&](int i) { return uint32_t(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | uint32_t(p[i + 3]) << 24); };
  return {word(0), word(4)};
}

void WriteRec(uint32_t at, FreeRec rec) {
  uint8_t* p = MemLinear(at);
  for (int i = 0; i < 4; ++i) {
    p[i] = uint8_t(rec.next >> (8 * i));
    p[4 + i] = uint8_t(rec.size >> (8 * i));
  }
}

// The program's block may have been shrunk under the heap: its end is the end.
uint32_t Limit() {
  uint32_t blockEnd = uint32_t(layout::ProgramEndSeg()) * 16;
  return std::min(heap.end, blockEnd);
}

// A record the heap could have written: inside the used heap, in order,
// aligned. Anything else means the program wrote over its free list, and the
// rest of the list is let go rather than followed.
bool Sane(uint32_t at, uint32_t after, const FreeRec& rec) {
  return at >= after && at >= heap.org && at % kGrain == 0 && rec.size >= kGrain && rec.size % kGrain == 0 &&
         at + rec.size <= heap.ptr;
}

template <typename Visit>
void Walk(Visit visit) {
  uint32_t prev = kNone, at = heap.freeList, after = heap.org;
  while (at != kNone) {
    FreeRec rec = ReadRec(at);
    if (!Sane(at, after, rec)) {
      if (prev == kNone) heap.freeList = kNone;
      else WriteRec(prev, {kNone, ReadRec(prev).size});
      return;
    }
    if (!visit(prev, at, rec)) return;
    after = at + rec.size;
    prev = at;
    at = rec.next;
  }
}

void Unlink(uint32_t prev, uint32_t next) {
  if (prev == kNone) heap.freeList = next;
  else WriteRec(prev, {next, ReadRec(prev).size});
}

FarPtr Normalised(uint32_t linear) { return {uint16_t(linear >> 4), uint16_t(linear & 15)}; }

uint32_t Rounded(uint32_t size) {
  if (size > UINT32_MAX - kGrain) return 0;
  return std::max(kGrain, (size + kGrain - 1) / kGrain * kGrain);
}

// The last free block ending at HeapPtr goes back to the space above.
void LowerHeapPtr() {
  uint32_t lastPrev = kNone, last = kNone;
  FreeRec lastRec{};
  Walk([&](uint32_t prev, uint32_t at, const FreeRec& rec) {
    lastPrev = prev;
    last = at;
    lastRec = rec;
    return true;
  });
  if (last != kNone && last + lastRec.size == heap.ptr) {
    Unlink(lastPrev, kNone);
    heap.ptr = last;
  }
}

}  // namespace

namespace layout {
void ResetHeap(uint32_t orgLinear, uint32_t endLinear) {
  heap = {};
  heap.org = heap.ptr = (orgLinear + kGrain - 1) / kGrain * kGrain;
  heap.end = std::max(heap.org, endLinear);
}
}  // namespace layout

FarPtr GetMem(uint32_t size) {
  size = Rounded(size);
  if (size == 0 || heap.end == 0) return {};
  uint32_t limit = Limit();
  uint32_t found = kNone;
  Walk([&](uint32_t prev, uint32_t at, const FreeRec& rec) {
    if (rec.size < size || at + rec.size > limit) return true;
    if (rec.size == size) {
      Unlink(prev, rec.next);
    } else {
      WriteRec(at + size, {rec.next, rec.size - size});
      Unlink(prev, at + size);
    }
    found = at;
    return false;
  });
  if (found != kNone) return Normalised(found);
  if (heap.ptr >= limit || limit - heap.ptr < size) return {};
  found = heap.ptr;
  heap.ptr += size;
  return Normalised(found);
}

bool FreeMem(FarPtr p, uint32_t size) {
  uint32_t at = p.Linear();
  size = Rounded(size);
  if (size == 0 || p.IsNull() || at < heap.org || at % kGrain || at > heap.ptr || heap.ptr - at < size) return false;
  // Find the neighbours and make sure the block overlaps no free one.
  uint32_t before = kNone, after = kNone;
  FreeRec beforeRec{};
  bool overlaps = false;
  Walk([&](uint32_t, uint32_t cur, const FreeRec& rec) {
    if (cur + rec.size <= at) {
      before = cur;
      beforeRec = rec;
      return true;
    }
    if (cur >= at + size) {
      after = cur;
      return false;
    }
    overlaps = true;
    return false;
  });
  if (overlaps) return false;

  uint32_t start = at, length = size, next = after;
  if (after != kNone && at + size == after) {
    FreeRec afterRec = ReadRec(after);
    length += afterRec.size;
    next = afterRec.next;
  }
  if (before != kNone && before + beforeRec.size == at) {
    start = before;
    length += beforeRec.size;
    WriteRec(before, {next, length});
  } else {
    WriteRec(start, {next, length});
    if (before == kNone) heap.freeList = start;
    else WriteRec(before, {start, beforeRec.size});
  }
  if (start + length == heap.ptr) LowerHeapPtr();
  return true;
}

uint32_t MemAvail() {
  uint32_t limit = Limit();
  uint32_t total = heap.ptr < limit ? limit - heap.ptr : 0;
  Walk([&](uint32_t, uint32_t at, const FreeRec& rec) {
    if (at + rec.size <= limit) total += rec.size;
    return true;
  });
  return total;
}

uint32_t MaxAvail() {
  uint32_t limit = Limit();
  uint32_t best = heap.ptr < limit ? limit - heap.ptr : 0;
  Walk([&](uint32_t, uint32_t at, const FreeRec& rec) {
    if (at + rec.size <= limit) best = std::max(best, rec.size);
    return true;
  });
  return best;
}

FarPtr HeapOrg() { return Normalised(heap.org); }
FarPtr HeapPtr() { return Normalised(heap.ptr); }
FarPtr HeapEnd() { return Normalised(heap.end); }

bool XmsPresent() { return false; }

}  // namespace pc
