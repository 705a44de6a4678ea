#include "settings/config_block.h"

#include "settings/config_block_shipped.h"

namespace kvn {
namespace {

// Constant-initialised, so the shipped bytes sit in the program file's data
// and a store's bytes are what the next start finds in memory. Reached only
// through Config(), which the overlay file resolves against the program, so
// both share this one copy.
constinit ConfigBlock configBlock = shipped::Build();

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
