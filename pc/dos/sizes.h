// DOS sizes are unsigned 32-bit: a host size that does not fit shows as
// FFFFFFFFh, and totals stop there instead of wrapping to a small number.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t kDosSizeMax = 0xFFFFFFFFu;

constexpr uint32_t DosSize(uint64_t hostBytes) { return hostBytes >= kDosSizeMax ? kDosSizeMax : uint32_t(hostBytes); }

constexpr uint32_t AddSaturating(uint32_t total, uint32_t add) {
  return total > kDosSizeMax - add ? kDosSizeMax : total + add;
}

}  // namespace pc
