#include "pc/machine/vectors.h"

#include <array>

#include "pc/internal/machine/layout.h"
#include "pc/internal/machine/vectors_internal.h"

namespace pc {
namespace {

// clang-format off
// Vector  ROM offset  service
constexpr struct { uint8_t vector; uint16_t off; } kRomHandlers[] = {
  {0x10, 0x0010},   // video
  {0x16, 0x0020},   // keyboard
  {0x21, 0x0030},   // DOS
  {0x23, 0x0040},   // DOS's Ctrl+C: ends the program
  {0x24, 0x0050},   // critical error: fail the call
  {0x2F, 0x0060},   // multiplex
};
// clang-format on
constexpr uint16_t kMouseHandlerOff = 0x0070;
constexpr uint16_t kEmsHandlerOff = 0x0012;  // in the EMS driver's own segment
constexpr uint16_t kRomIretOff = 0xFF53;     // where the BIOS keeps its dummy IRET
constexpr uint8_t kIret = 0xCF;

constexpr FarPtr kDosBreakHandler{layout::kRomSeg, 0x0040};

std::array<InterruptHandler, layout::kHandlerSlots> handlers;
void (*terminateProgram)(int) = nullptr;

struct BreakState {
  FarPtr slot1B, slot23;    // the run-time's own handlers
  FarPtr saved1B, saved23;  // the owners before it took them
  bool takenOver = false;
  unsigned pending = 0;
} breaks;

// A handler entry is a few bytes that are not an IRET first, so a check that looks
// at the byte a vector points at sees a service there.
void WriteHandlerEntry(FarPtr at) {
  PokeB(at.seg, at.off, 0xFB);                // STI
  PokeB(at.seg, uint16_t(at.off + 1), 0x90);  // NOP
  PokeB(at.seg, uint16_t(at.off + 2), kIret);
}

int SlotIndex(FarPtr p) {
  for (uint16_t i = 0; i < layout::kHandlerSlots; ++i)
    if (handlers[i] && layout::HandlerSlot(i) == p) return i;
  return -1;
}

}  // namespace

FarPtr GetIntVec(uint8_t vector) {
  return {PeekW(layout::kIvtSeg, uint16_t(vector * 4 + 2)), PeekW(layout::kIvtSeg, uint16_t(vector * 4))};
}

void SetIntVec(uint8_t vector, FarPtr handler) {
  PokeW(layout::kIvtSeg, uint16_t(vector * 4), handler.off);
  PokeW(layout::kIvtSeg, uint16_t(vector * 4 + 2), handler.seg);
}

FarPtr RomIret() { return {layout::kRomSeg, kRomIretOff}; }

FarPtr AddInterruptHandler(InterruptHandler handler) {
  if (!handler || PrefixSeg() == 0) return {};
  for (uint16_t i = 0; i < layout::kHandlerSlots; ++i) {
    if (handlers[i]) continue;
    handlers[i] = std::move(handler);
    FarPtr slot = layout::HandlerSlot(i);
    WriteHandlerEntry(slot);
    return slot;
  }
  return {};
}

void RemoveInterruptHandler(FarPtr slot) {
  int i = SlotIndex(slot);
  if (i < 0) return;
  handlers[size_t(i)] = nullptr;
  // What is left is an IRET: a vector still pointing here ignores the call.
  PokeB(slot.seg, slot.off, kIret);
}

bool CallInterrupt(uint8_t vector) {
  FarPtr target = GetIntVec(vector);
  if (target.IsNull()) return false;
  if (int i = SlotIndex(target); i >= 0) {
    InterruptHandler handler = handlers[size_t(i)];  // it may remove itself
    handler(vector);
    return true;
  }
  if (target == kDosBreakHandler) {
    if (terminateProgram) terminateProgram(0);
    return true;
  }
  if (PeekB(target.seg, target.off) == kIret) return true;
  for (const auto& handler : kRomHandlers)
    if (target == FarPtr{layout::kRomSeg, handler.off}) return true;
  return target == FarPtr{layout::kRomSeg, kMouseHandlerOff} || target == FarPtr{layout::kEmmDriverSeg, kEmsHandlerOff};
}

void HandBackBreakVectors() {
  if (!breaks.takenOver) return;
  SetIntVec(0x1B, breaks.saved1B);
  SetIntVec(0x23, breaks.saved23);
  breaks.takenOver = false;
}

void TakeOverBreakVectors() {
  if (breaks.takenOver || breaks.slot1B.IsNull()) return;
  breaks.saved1B = GetIntVec(0x1B);
  breaks.saved23 = GetIntVec(0x23);
  SetIntVec(0x1B, breaks.slot1B);
  SetIntVec(0x23, breaks.slot23);
  breaks.takenOver = true;
}

bool TakeBreak() {
  if (breaks.pending == 0) return false;
  --breaks.pending;
  return true;
}

namespace internal {

void RaiseInterrupt(uint8_t vector) { CallInterrupt(vector); }

void SetupVectors(const MachineDescription& machine) {
  for (auto& h : handlers) h = nullptr;
  breaks = {};
  PokeB(layout::kRomSeg, kRomIretOff, kIret);
  for (const auto& handler : kRomHandlers) {
    WriteHandlerEntry({layout::kRomSeg, handler.off});
    SetIntVec(handler.vector, {layout::kRomSeg, handler.off});
  }
  // The BIOS's own Ctrl+Break handler does nothing.
  SetIntVec(0x1B, RomIret());
  if (machine.emsPages > 0) {
    static constexpr char kDeviceName[] = "EMMXXXX0";
    for (int i = 0; i < 8; ++i) PokeB(layout::kEmmDriverSeg, uint16_t(0x0A + i), uint8_t(kDeviceName[i]));
    WriteHandlerEntry({layout::kEmmDriverSeg, kEmsHandlerOff});
    SetIntVec(0x67, {layout::kEmmDriverSeg, kEmsHandlerOff});
  }

  // The run-time starts: breaks are noted, never fatal.
  auto note = [](uint8_t) { ++breaks.pending; };
  breaks.slot1B = AddInterruptHandler(note);
  breaks.slot23 = AddInterruptHandler(note);
  TakeOverBreakVectors();
}

void SetMouseVector(bool present) {
  if (present) {
    WriteHandlerEntry({layout::kRomSeg, kMouseHandlerOff});
    SetIntVec(0x33, {layout::kRomSeg, kMouseHandlerOff});
  } else {
    SetIntVec(0x33, {});
  }
}

void SetBreakTerminates(void (*terminate)(int exitCode)) { terminateProgram = terminate; }

void ResetVectorHandlers() {
  HandBackBreakVectors();
  for (auto& h : handlers) h = nullptr;
  breaks = {};
}

}  // namespace internal
}  // namespace pc
