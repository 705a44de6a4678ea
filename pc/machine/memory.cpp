// The PC's memory and the layout Boot gives it: vectors, BIOS data area, the
// DOS kernel's corner, the program's environment and block, the ROM handler entries.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "pc/internal/machine/layout.h"
#include "pc/internal/machine/power.h"
#include "pc/internal/machine/vectors_internal.h"
#include "pc/machine/ascii_case.h"
#include "pc/machine/memory.h"

extern char** environ;

namespace pc {
namespace {

std::array<uint8_t, kMemoryBytes> memory{};

struct ProgramBlock {
  uint16_t envSeg = 0;
  uint16_t psp = 0;
  uint16_t topSeg = 0;
  uint16_t firstMcb = 0;
  FarPtr dta;
} block;

// What the environment block may need: the host strings, once more for PATH
// in DOS form, and the program name behind them. InitProgram fills it and
// gives back what it did not use.
uint32_t EnvironmentReserve(const BootOptions& options) {
  uint32_t bytes = 512 + uint32_t(options.programPath.size()) * 2;
  if (!options.hostEnvironment.empty()) {
    for (const auto& var : options.hostEnvironment) bytes += uint32_t(var.size()) + 1;
  } else {
    for (char** e = environ; e && *e; ++e) bytes += uint32_t(std::strlen(*e)) + 1;
  }
  bytes *= 2;
  return std::min<uint32_t>(bytes, layout::kEnvMaxBytes);
}

std::string McbName(const std::string& programPath) {
  std::string base = programPath.substr(programPath.find_last_of('/') + 1);
  base = base.substr(0, base.find('.'));
  return internal::UpperAscii(base.substr(0, 8));
}

void WriteMcb(uint16_t seg, uint8_t kind, uint16_t owner, uint16_t paragraphs, const std::string& name) {
  layout::Mcb& mcb = layout::McbAt(seg);
  mcb = {};
  mcb.kind = kind;
  mcb.owner = owner;
  mcb.paragraphs = paragraphs;
  std::memcpy(mcb.name, name.data(), std::min<size_t>(name.size(), 8));
}

}  // namespace

uint8_t* Mem(FarPtr p) { return memory.data() + p.Linear(); }
uint8_t* MemLinear(uint32_t linear) { return memory.data() + std::min(linear, kMemoryBytes - 1); }

uint8_t PeekB(uint16_t seg, uint16_t off) { return *Mem({seg, off}); }
uint16_t PeekW(uint16_t seg, uint16_t off) {
  const uint8_t* p = Mem({seg, off});
  return uint16_t(p[0] | p[1] << 8);
}
void PokeB(uint16_t seg, uint16_t off, uint8_t value) { *Mem({seg, off}) = value; }
void PokeW(uint16_t seg, uint16_t off, uint16_t value) {
  uint8_t* p = Mem({seg, off});
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

uint16_t PrefixSeg() { return block.psp; }
FarPtr ImageOrg() { return {uint16_t(block.psp + layout::kPspParas), 0}; }
FarPtr GetDta() { return block.dta; }
void SetDta(FarPtr p) { block.dta = p; }

namespace layout {
Mcb& McbAt(uint16_t mcbSeg) { return *reinterpret_cast<Mcb*>(Mem({mcbSeg, 0})); }
uint16_t EnvSeg() { return block.envSeg; }
uint16_t TopSeg() { return block.topSeg; }
uint16_t FirstMcbSeg() { return block.firstMcb ? block.firstMcb : kFirstMcbSeg; }
uint16_t ProgramEndSeg() {
  if (block.psp == 0) return 0;
  return uint16_t(block.psp + McbAt(uint16_t(block.psp - 1)).paragraphs);
}
FarPtr HandlerSlot(uint16_t index) { return {uint16_t(block.psp + kPspParas), uint16_t(index * kHandlerSlotBytes)}; }
}  // namespace layout

namespace internal {

bool InitMemory(const BootOptions& options, std::string& error) {
  // The first boot of a process finds the memory as the loader left it, all
  // zero and not yet backed by pages: only what the program uses takes room.
  static bool used = false;
  if (used) memory.fill(0);
  used = true;
  const MachineDescription& machine = options.machine;
  block = {};
  block.topSeg = uint16_t(machine.memoryKB * 64);

  // BIOS data area: what a PC's POST leaves there.
  PokeW(layout::kBdaSeg, layout::kBdaMemoryKB, uint16_t(machine.memoryKB));
  // Equipment word: bits 4-5 the display at power-on (10b 80x25 colour, 11b mono).
  PokeW(layout::kBdaSeg, layout::kBdaEquipment, machine.display == DisplayClass::Mono ? 0x0030 : 0x0020);
  PokeW(layout::kBdaSeg, layout::kBdaKbdStart, 0x001E);
  PokeW(layout::kBdaSeg, layout::kBdaKbdEnd, 0x003E);
  PokeW(layout::kBdaSeg, 0x001A, 0x001E);
  PokeW(layout::kBdaSeg, 0x001C, 0x001E);

  // The DOS kernel's corner, then the environment, then the program.
  uint16_t envParas = uint16_t((EnvironmentReserve(options) + 15) / 16);
  // The run-time's interrupt slots open the image, so it is never smaller.
  uint32_t imageParas =
      std::max<uint32_t>((options.imageBytes + 15) / 16, layout::kHandlerSlots * layout::kHandlerSlotBytes / 16);
  // A child of another program of the PC starts where its parent's free
  // memory starts, as under DOS.
  uint16_t envMcb = machine.firstMcbSeg ? machine.firstMcbSeg : layout::kFirstMcbSeg;
  block.firstMcb = envMcb;
  uint16_t psp = uint16_t(envMcb + 1 + envParas + 1);
  uint32_t programEnd = uint32_t(psp) + layout::kPspParas + imageParas;
  uint32_t neededParas = programEnd + 64;  // at least 1 KB of heap
  if (neededParas > block.topSeg) {
    // DOS's own corner, the environment and the program segment prefix
    // count as well as the program's image.
    error = "DOSMEMORY=" + std::to_string(machine.memoryKB) + ": not enough memory; the program needs at least " +
            std::to_string((neededParas + 63) / 64) + " KB of conventional memory";
    return false;
  }
  std::string name = McbName(options.programPath);
  WriteMcb(envMcb, layout::kMcbMiddle, psp, envParas, name);
  WriteMcb(uint16_t(psp - 1), layout::kMcbLast, psp, uint16_t(block.topSeg - psp), name);
  block.envSeg = uint16_t(envMcb + 1);
  block.psp = psp;
  block.dta = {psp, 0x80};

  // The program segment prefix: INT 20h at 0, the top of memory at 2, the
  // environment at 2Ch, an empty command tail at 80h.
  PokeW(psp, 0x00, 0x20CD);
  PokeW(psp, 0x02, block.topSeg);
  PokeW(psp, 0x2C, block.envSeg);
  PokeW(psp, 0x50, 0x21CD);
  PokeB(psp, 0x52, 0xCB);
  PokeB(psp, 0x80, 0);
  PokeB(psp, 0x81, 0x0D);

  uint32_t heapOrg = (uint32_t(psp) + layout::kPspParas + imageParas) * 16;
  layout::ResetHeap(heapOrg, uint32_t(block.topSeg) * 16);
  SetupVectors(machine);
  return true;
}

void ShutdownMemory() {
  ResetVectorHandlers();
  block = {};
  layout::ResetHeap(0, 0);
}

}  // namespace internal
}  // namespace pc
