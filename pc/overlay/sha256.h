// SHA-256 (FIPS 180-2) of a run of bytes, fed in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t size);
  // The digest of everything added; the object is spent afterwards.
  Sha256Digest Finish();

 private:
  void Block(const uint8_t* block);
  // `blocks` blocks of 64 bytes, with the processor's SHA instructions
  // where it has them.
  void Blocks(const uint8_t* in, size_t blocks);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};

Sha256Digest Sha256Of(const void* data, size_t size);
// The plain rounds even where the processor has its own (for the tests,
// which check both).
void UsePlainSha256(bool plain);
// Lower-case hex, 64 characters.
std::string HexOf(const Sha256Digest& digest);

}  // namespace pc
