// Numbers as the PC's programs print them: 1,234,567.
#pragma once

#include <cstdint>
#include <string>

namespace programs {

inline std::string WithSeparators(uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace programs
