// The -lh5- method of LZH archives, written: LZ77 over an 8 KB window,
// matches of 3 to 256 bytes, each block of codes with its own Huffman tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc::archivers {

// CRC-16 of LZH archives (polynomial A001h, reflected, starting at 0).
uint16_t LzhCrc(uint16_t crc, const uint8_t* data, size_t size);

class Lh5Encoder {
 public:
  // `sink` takes the compressed bytes as they come; false from it stops.
  using Sink = std::function<bool(const uint8_t*, size_t)>;
  explicit Lh5Encoder(Sink sink);
  ~Lh5Encoder();
  // The next bytes of the file; false once the sink refused.
  bool Add(const uint8_t* data, size_t size);
  // The last block and the last bits.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pc::archivers
