#include "settings/config_block.h"

#include <array>

#include "settings/config_block_shipped.h"

namespace kvn {
namespace {

// Constant-initialised, so the shipped bytes sit in the program file's data
// and a store's bytes are what the next start finds in memory. Reached only
// through Config(), which the overlay file resolves against the program, so
// both share this one copy.
constinit ConfigBlock configBlock = shipped::Build();

// The layout stamp stands in the program file itself, where a later
// version's kvn-settings reads it before it carries the block over.
consteval std::array<char, kLayoutStamp.size() + 1> StampBytes() {
  std::array<char, kLayoutStamp.size() + 1> bytes{};
  for (size_t i = 0; i < kLayoutStamp.size(); ++i) bytes[i] = kLayoutStamp[i];
  return bytes;
}
[[gnu::used]] constexpr std::array<char, kLayoutStamp.size() + 1> layoutStamp = StampBytes();

}  // namespace

ConfigBlock& Config() { return configBlock; }

uint8_t PairAttr(int pair) {
  if (pair < 0 || pair >= int(kit::kColorPairs)) return 0x07;
  return kit::ColorMono(configBlock.Colors[pair]);
}

uint8_t PairColorByte(int pair) {
  if (pair < 0 || pair >= int(kit::kColorPairs)) return 0x07;
  return configBlock.Colors[pair].color;
}

}  // namespace kvn
