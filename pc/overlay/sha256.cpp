/*
 * Computes SHA-256 digests, either with the processor's instructions or with plain integer code.
 * Add collects input into 64-byte blocks and hands them to Blocks, which picks one of the two
 * ways; both update the same eight state words and must give the same result. Whole blocks are
 * read straight from the caller's memory, and only a remainder is kept in the object between
 * calls. Finish sends the padding through Add too, then writes the state out high byte first.
 */
#include "pc/overlay/sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {
namespace {

// One constant a round, in round order; the accelerated path loads them four at a time from kRound
// + 4 * g.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n has to lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#if defined(__x86_64__)
// The processor's own SHA-256 rounds, where it has them: the overlay's
// digest is taken at every start, and this takes a tenth of the time.
// Four rounds a step; the state is kept as ABEF and CDGH, as the
// instructions want it.
__attribute__((target("sha,sse4.1"))) void BlocksWithShaExtensions(uint32_t* state, const uint8_t* in, size_t blocks) {
  // Reverses the bytes in each 32-bit lane, as the message's words are big-endian and the
  // processor's are not.
  const __m128i kSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  // Named from the highest lane down, tmp now holds CDAB and cdgh holds EFGH; this step and the
  // next join their halves.
  __m128i abef = _mm_alignr_epi8(tmp, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, tmp, 0xF0);
  for (; blocks > 0; --blocks, in += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];  // the last sixteen words of the schedule, four a lane
    for (int g = 0; g < 16; ++g) {
      __m128i words;
      if (g < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * g)), kSwap);
      } else {
        // w is a ring whose slot g % 4 holds the oldest four words. For g = 4, words 16 to 19 are
        // made from words 0 to 7 in w[0] and w[1], words 9 to 12 cut out of w[2] and w[3], and the
        // last words of w[3].
        const __m128i& back4 = w[(g + 3) % 4];
        words = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
        words = _mm_add_epi32(words, _mm_alignr_epi8(back4, w[(g + 2) % 4], 4));
        words = _mm_sha256msg2_epu32(words, back4);
      }
      w[g % 4] = words;
      __m128i k = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
      // Each instruction does two rounds and returns the new ABEF, while the old ABEF becomes the
      // new CDGH. The variables thus swap roles after the first call and are back in place after
      // the second, which takes the upper two words of k.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the rearrangement made at the start, so the state is again a to h in memory order.
  tmp = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(tmp, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(cdgh, tmp, 8));
}

bool HaveShaExtensions() {
  static const bool have = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  return have;
}
#endif

bool plainOnly = false;

}  // namespace

// Zero blocks leave the state as it was, and Add relies on that for short input. The input needs
// no alignment on either path.
void Sha256::Blocks(const uint8_t* in, size_t blocks) {
#if defined(__x86_64__)
  if (!plainOnly && HaveShaExtensions()) {
    BlocksWithShaExtensions(state_.data(), in, blocks);
    return;
  }
#endif
  for (; blocks > 0; --blocks, in += 64) Block(in);
}

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           uint32_t(block[4 * i + 3]);
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Moved from h down to a, so that each variable takes its neighbour's value from before this
    // round.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

// Between calls buffered_ stays below 64. With 60 bytes held, adding 100 uses 4 to fill the
// buffer, hashes one block directly and keeps 32.
void Sha256::Add(const void* data, size_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  length_ += size;
  if (buffered_) {
    size_t take = std::min(size, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, in, take);
    buffered_ += take;
    in += take;
    size -= take;
    // The input ran out before the block was full; going on would hash a partly filled buffer.
    if (buffered_ < buffer_.size()) return;
    Blocks(buffer_.data(), 1);
    buffered_ = 0;
  }
  Blocks(in, size / 64);
  in += size / 64 * 64;
  size %= 64;
  if (size) {
    std::memcpy(buffer_.data(), in, size);
    buffered_ = size;
  }
}

Sha256Digest Sha256::Finish() {
  // Taken before the padding is added, because Add counts those bytes in length_ as well.
  uint64_t bits = length_ * 8;
  uint8_t pad[72] = {0x80};
  // Leaves room for the 8 length bytes at the end of a block. With 3 bytes held the padding is 53,
  // and 3 + 53 + 8 = 64. With 56 held it is 64, which fills two blocks and all 72 bytes of pad.
  size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
  for (int i = 0; i < 8; ++i) pad[padLength + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
  Add(pad, padLength + 8);
  Sha256Digest out;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) out[size_t(4 * i + k)] = uint8_t(state_[size_t(i)] >> (24 - 8 * k));
  return out;
}

Sha256Digest Sha256Of(const void* data, size_t size) {
  Sha256 sha;
  sha.Add(data, size);
  return sha.Finish();
}

void UsePlainSha256(bool plain) { plainOnly = plain; }

std::string HexOf(const Sha256Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace pc
