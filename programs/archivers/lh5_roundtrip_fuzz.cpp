// Fuzz target: our -lh5- writer, checked by liblhasa's decoder: whatever
// bytes we pack unpack to themselves, with the CRC we compute. Input: one
// byte choosing the size of the pieces the encoder is given, then the data.
#include <lha_decoder.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "programs/archivers/lh5_encoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct Feed {
  const std::vector<uint8_t>* packed;
  size_t at = 0;
};

size_t FeedDecoder(void* buf, size_t len, void* user) {
  auto& f = *static_cast<Feed*>(user);
  size_t n = std::min(len, f.packed->size() - f.at);
  std::memcpy(buf, f.packed->data() + f.at, n);
  f.at += n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) * 97 + 1;
  const uint8_t* in = data + 1;
  const size_t length = size - 1;
  std::vector<uint8_t> packed;
  {
    pc::archivers::Lh5Encoder encoder([&](const uint8_t* p, size_t n) {
      packed.insert(packed.end(), p, p + n);
      return true;
    });
    for (size_t at = 0; at < length; at += piece) FUZZ_CHECK(encoder.Add(in + at, std::min(piece, length - at)));
    FUZZ_CHECK(encoder.Finish());
  }
  char method[] = "-lh5-";
  LHADecoderType* type = lha_decoder_for_name(method);
  FUZZ_CHECK(type != nullptr);
  Feed feed{&packed};
  LHADecoder* decoder = lha_decoder_new(type, FeedDecoder, &feed, length);
  FUZZ_CHECK(decoder != nullptr);
  std::vector<uint8_t> out;
  std::vector<uint8_t> buf(64 * 1024);
  for (;;) {
    size_t n = lha_decoder_read(decoder, buf.data(), buf.size());
    if (n == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + long(n));
    FUZZ_CHECK(out.size() <= length);
  }
  const uint16_t crc = lha_decoder_get_crc(decoder);
  lha_decoder_free(decoder);
  FUZZ_CHECK(out.size() == length);
  FUZZ_CHECK(std::equal(out.begin(), out.end(), in));
  FUZZ_CHECK(crc == pc::archivers::LzhCrc(0, in, length));
  return 0;
}
