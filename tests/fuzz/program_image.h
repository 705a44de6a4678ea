// Program files made of fuzz bytes, for the targets that find the settings
// block in one: most random bytes hold no marker, so the input says where
// markers, stamps and blocks go and what stands between them.
//
// The input is a run of pieces, each a tag byte and what the tag takes:
//   tag % 6 == 0  raw bytes: a length byte n, then n bytes
//   tag % 6 == 1  the marker alone (its length byte 8 and "KESTRAVO")
//   tag % 6 == 2  a whole block as shipped, then a count byte c and c
//                 changes of three bytes each: the offset in the block (low,
//                 high; taken modulo the block's size) and the new byte
//   tag % 6 == 3  the layout stamp of this version and its NUL
//   tag % 6 == 4  the stamp's tag alone; the pieces after it say the rest
//   tag % 6 == 5  a block as shipped cut short: two bytes (low, high) give
//                 how many of its bytes stand (modulo the block's size)
// The tag byte FFh ends the first program file and starts the second. A
// piece that the input cuts short stands as far as the input goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "settings/config_block.h"
#include "settings/config_block_shipped.h"

namespace fuzzimage {

using Image = std::vector<uint8_t>;

// The marker as the program spells it (its own block holds it once).
inline constexpr std::string_view kMarker{"\x08KESTRAVO", 9};
inline constexpr size_t kBlockBytes = sizeof(kvn::ConfigBlock);

inline Image ShippedBlock() {
  static const kvn::ConfigBlock block = kvn::shipped::Build();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
  return Image(bytes, bytes + sizeof block);
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  size_t Word() {
    size_t low = Byte();
    return low | size_t(Byte()) << 8;
  }
  // Pre: !Done(). The next tag, without taking it.
  uint8_t PeekTag() const { return data_[at_]; }
  void Take(size_t n, Image& out) {
    n = std::min(n, size_ - at_);
    out.insert(out.end(), data_ + at_, data_ + at_ + n);
    at_ += n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline void Append(Image& image, std::string_view bytes) { image.insert(image.end(), bytes.begin(), bytes.end()); }

// One program file: the pieces up to the tag FFh (which is taken) or the end.
inline Image Build(Reader& in) {
  Image image;
  while (!in.Done()) {
    const uint8_t tag = in.Byte();
    if (tag == 0xFF) break;
    switch (tag % 6) {
      case 0: in.Take(in.Byte(), image); break;
      case 1: Append(image, kMarker); break;
      case 2: {
        Image block = ShippedBlock();
        for (size_t changes = in.Byte(); changes > 0 && !in.Done(); --changes) {
          const size_t offset = in.Word() % kBlockBytes;
          block[offset] = in.Byte();
        }
        image.insert(image.end(), block.begin(), block.end());
        break;
      }
      case 3:
        Append(image, kvn::kLayoutStamp);
        image.push_back(0);
        break;
      case 4: Append(image, kvn::kLayoutTag); break;
      case 5: {
        const Image block = ShippedBlock();
        const size_t keep = in.Word() % kBlockBytes;
        image.insert(image.end(), block.begin(), block.begin() + std::ptrdiff_t(keep));
        break;
      }
    }
  }
  return image;
}

// Where `what` first stands in `image`, or npos.
inline size_t FindFirst(const Image& image, std::string_view what, size_t from = 0) {
  if (from > image.size()) return std::string_view::npos;
  auto hit = std::search(image.begin() + std::ptrdiff_t(from), image.end(), what.begin(), what.end(),
                         [](uint8_t a, char b) { return a == uint8_t(b); });
  return hit == image.end() ? std::string_view::npos : size_t(hit - image.begin());
}

}  // namespace fuzzimage
