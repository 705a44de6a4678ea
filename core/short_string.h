// The length-prefixed string of the stored records (the configuration
// block, the tree entry): one length byte, then the characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvn {

// A length byte followed by Capacity character bytes (code page 437). The
// bytes past the length belong to the field and are kept as they are.
template <size_t Capacity>
struct ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  uint8_t length;
  char chars[Capacity];

  static constexpr size_t kCapacity = Capacity;

  constexpr size_t Length() const { return length <= Capacity ? length : Capacity; }
  std::string Get() const { return std::string(chars, Length()); }
  std::string_view View() const { return std::string_view(chars, Length()); }
  // Cuts to the capacity; the tail beyond the new length is left untouched,
  // as a Pascal string assignment leaves it.
  constexpr void Set(std::string_view text) {
    size_t n = std::min(text.size(), Capacity);
    for (size_t i = 0; i < n; ++i) chars[i] = text[i];
    length = static_cast<uint8_t>(n);
  }
  bool Empty() const { return Length() == 0; }
};

}  // namespace kvn
