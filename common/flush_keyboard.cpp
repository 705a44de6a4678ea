#include "common/flush_keyboard.h"

#include "pc/bios/keyboard.h"
#include "pc/machine/memory.h"

namespace common {

void FlushKeyboard() {
  // Head := tail, low bytes only: both point into segment 40h's buffer.
  pc::PokeB(pc::kBiosSeg, pc::kKbdHead, pc::PeekB(pc::kBiosSeg, pc::kKbdTail));
  // And the keys still waiting for room in it.
  pc::DropWaitingKeys();
}

}  // namespace common
