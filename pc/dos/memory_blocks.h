// DOS memory blocks (48h, 49h, 4Ah) on the memory control block chain that
// Boot laid out below the top of conventional memory.
#pragma once

#include <cstdint>

namespace pc {

// DOS 48h/49h/4Ah on the memory control block chain. Errors: 7 chain broken,
// 8 not enough memory (with the largest size in paragraphs), 9 bad block.
uint16_t DosAllocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
uint16_t DosFreeBlock(uint16_t segment);
uint16_t DosResizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest);

}  // namespace pc
