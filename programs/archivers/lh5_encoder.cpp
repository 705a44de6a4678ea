/*
 * Packs a byte stream into blocks of Huffman-coded literals and matches against the last 8 KB, and
 * computes the 16-bit CRC for such data. Add copies input into a sliding window, where Encode
 * finds repeats through hash chains and passes literals or matches to Emit. Emit gathers them
 * until a block is full; SendBlock then builds the code tables from that block's own counts,
 * writes tables and codes as bits, and hands the bytes to the sink. Finish has to come last, once,
 * because it encodes the held-back tail and pads the final byte.
 */
#include "programs/archivers/lh5_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace pc::archivers {

// Takes the running CRC and returns the new one, so data may be given in pieces: the result of one
// call is the `crc` of the next. Size 0 returns `crc` unchanged.
uint16_t LzhCrc(uint16_t crc, const uint8_t* data, size_t size) {
  // Eight tables, eight bytes a step: table k gives the CRC of a byte
  // followed by k zero bytes.
  static const auto tables = [] {
    std::array<std::array<uint16_t, 256>, 8> t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t c = uint16_t(i);
      for (int k = 0; k < 8; ++k) c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
      t[0][i] = c;
    }
    // One more zero byte after a CRC v gives (v >> 8) ^ t[0][v & 0xFF], so each table follows from
    // the one before it.
    for (unsigned k = 1; k < 8; ++k)
      for (unsigned i = 0; i < 256; ++i) t[k][i] = uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
  }();
  const auto& t = tables;
  while (size >= 8) {
    // The old CRC only touches the first two bytes of the step. The first byte has seven more
    // behind it and so uses t[7]; the eighth has none and uses t[0].
    uint32_t low = uint32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24) ^ crc;
    uint32_t high = uint32_t(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24);
    crc = uint16_t(t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
                   t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24]);
    data += 8;
    size -= 8;
  }
  for (size_t i = 0; i < size; ++i) crc = uint16_t(t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

namespace {

constexpr int kDictBits = 13;
constexpr size_t kDict = size_t(1) << kDictBits;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// Literals are 0 to 255; match lengths 3 to 256 follow as 256 to 509.
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510
constexpr int kNP = kDictBits + 1;                    // 14
constexpr int kNT = 19;
constexpr int kTBit = 5, kCBit = 9, kPBit = 4;
// The count of a block is written in 16 bits, so this must stay below 65536.
constexpr size_t kBlockCodes = 16384;
constexpr int kMaxChain = 48;
constexpr size_t kHashSize = 1 << 15;

// Code lengths of at most 16 bits for the symbols with a frequency; the
// return is the only symbol when there are fewer than two.
int MakeLengths(const std::vector<uint32_t>& freq, std::vector<uint8_t>& len, std::vector<uint16_t>& code) {
  int n = int(freq.size());
  len.assign(n, 0);
  code.assign(n, 0);
  std::vector<int> used;
  for (int i = 0; i < n; ++i)
    if (freq[i]) used.push_back(i);
  // `len` stays all zero here, so writing the lone symbol later costs no bits; the caller puts its
  // number in the table's place. With no symbol in use the result is 0 as well.
  if (used.size() < 2) return used.empty() ? 0 : used[0];
  // Huffman tree depths.
  struct Node {
    uint64_t weight;
    int index;
  };
  auto cmp = [](const Node& a, const Node& b) {
    return a.weight > b.weight || (a.weight == b.weight && a.index > b.index);
  };
  std::priority_queue<Node, std::vector<Node>, decltype(cmp)> heap(cmp);
  std::vector<int> parent(2 * n, -1);
  for (int i : used) heap.push({freq[i], i});
  int next = n;
  while (heap.size() > 1) {
    Node a = heap.top();
    heap.pop();
    Node b = heap.top();
    heap.pop();
    // Joined nodes get numbers from n upwards, so walking `parent` from a leaf to -1 counts its
    // depth.
    parent[a.index] = parent[b.index] = next;
    heap.push({a.weight + b.weight, next++});
  }
  std::array<int, 17> count{};
  std::vector<int> depth(n);
  for (int i : used) {
    int d = 0;
    for (int p = parent[i]; p != -1; p = parent[p]) ++d;
    depth[i] = d;
    count[std::min(d, 16)]++;
  }
  // Too long codes are cut to 16 bits; the lengths are then put right
  // again so that the code is complete.
  uint64_t kraft = 0;
  // A code of length i takes 2^(16-i) of the 65536 slots of 16 bits; a complete code fills them
  // exactly. Cutting depths to 16 can make the sum larger.
  for (int i = 1; i <= 16; ++i) kraft += uint64_t(count[i]) << (16 - i);
  // Each round drops one 16-bit code, then splits a shorter code of length i into two of length i
  // + 1. The number of symbols stays the same and the sum falls by exactly one.
  while (kraft > (1u << 16)) {
    count[16]--;
    for (int i = 15; i > 0; --i)
      if (count[i]) {
        count[i]--;
        count[i + 1] += 2;
        break;
      }
    --kraft;
  }
  // The most frequent symbols get the shortest codes.
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  size_t at = 0;
  for (int l = 1; l <= 16; ++l)
    for (int k = 0; k < count[l]; ++k) len[used[at++]] = uint8_t(l);
  // Canonical codes, as the reader builds its tables.
  std::array<uint32_t, 18> start{};
  std::array<int, 17> lenCount{};
  for (int i = 0; i < n; ++i) lenCount[len[i]]++;
  // Lengths 1, 2, 2 give start[1] = 0 and start[2] = (0 + 1) << 1 = 2, so the codes are 0, 10 and
  // 11.
  for (int i = 1; i <= 16; ++i) start[i + 1] = (start[i] + lenCount[i]) << 1;
  for (int i = 0; i < n; ++i)
    if (len[i]) code[i] = uint16_t(start[len[i]]++);
  return -1;
}

}  // namespace

struct Lh5Encoder::State {
  Sink sink;
  // Set once the sink returns false and never cleared; the sink is not called again after that.
  bool failed = false;
  // Output bits, most significant first.
  uint32_t bitBuf = 0;
  int bitCount = 0;
  std::vector<uint8_t> out;
  // The window: the last kDict bytes and what is still to be matched.
  std::vector<uint8_t> window;      // 2 * kDict + kMaxMatch
  size_t pos = 0, end = 0;          // window positions
  uint64_t base = 0;                // stream offset of window[0]
  // `head` is indexed by hash, `prev` by the low 13 bits of the stream offset. Both hold stream
  // offsets rather than window positions, so sliding the window leaves them valid.
  std::vector<int64_t> head, prev;  // positions in the stream, -1 none
  // Codes of the block: symbol, and for a match its position.
  std::vector<uint16_t> codes;
  std::vector<uint16_t> positions;

  void Put(int bits, uint32_t value) {
    if (bits == 0) return;
    // At most 7 bits wait here between calls, so a value of up to 16 bits fits the 32-bit buffer.
    bitBuf = (bitBuf << bits) | (value & ((1u << bits) - 1));
    bitCount += bits;
    while (bitCount >= 8) {
      bitCount -= 8;
      out.push_back(uint8_t(bitBuf >> bitCount));
    }
    bitBuf &= (1u << bitCount) - 1;
  }
  bool Flush() {
    if (!out.empty() && !failed) failed = !sink(out.data(), out.size());
    out.clear();
    return !failed;
  }

  void WritePtLen(const std::vector<uint8_t>& ptLen, int n, int nbit, int special) {
    while (n > 0 && ptLen[n - 1] == 0) --n;
    Put(nbit, uint32_t(n));
    int i = 0;
    while (i < n) {
      // Lengths up to 6 take three bits. From 7 on, ones ended by a zero are written: 7 is 1110, 8
      // is 11110.
      int k = ptLen[i++];
      if (k <= 6) Put(3, uint32_t(k));
      else Put(k - 3, (1u << (k - 3)) - 2);
      if (i == special) {
        while (i < 6 && ptLen[i] == 0) ++i;
        // After the third length, two bits tell how many zero lengths (0 to 3) are skipped.
        Put(2, uint32_t((i - 3) & 3));
      }
    }
  }

  void SendBlock() {
    if (codes.empty()) return;
    std::vector<uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
      cFreq[codes[i]]++;
      if (codes[i] >= 256) {
        unsigned p = positions[i], c = 0;
        while (p) p >>= 1, ++c;
        pFreq[c]++;
      }
    }
    std::vector<uint8_t> cLen, ptLen;
    std::vector<uint16_t> cCode, ptCode;
    int cRoot = MakeLengths(cFreq, cLen, cCode);
    Put(16, uint32_t(codes.size()));
    if (cRoot < 0) {
      int n = kNC;
      while (n > 0 && cLen[n - 1] == 0) --n;
      std::vector<uint32_t> tFreq(kNT, 0);
      // This count must split zero runs just as the writing loop below does: a symbol written but
      // not counted here would have length 0 and vanish from the output.
      for (int i = 0; i < n;) {
        int k = cLen[i++];
        if (k == 0) {
          int count = 1;
          while (i < n && cLen[i] == 0) ++i, ++count;
          if (count <= 2) tFreq[0] += uint32_t(count);
          else if (count <= 18) tFreq[1]++;
          else if (count == 19) tFreq[0]++, tFreq[1]++;
          else tFreq[2]++;
        } else {
          tFreq[k + 2]++;
        }
      }
      int tRoot = MakeLengths(tFreq, ptLen, ptCode);
      if (tRoot < 0) {
        WritePtLen(ptLen, kNT, kTBit, 3);
      } else {
        Put(kTBit, 0);
        Put(kTBit, uint32_t(tRoot));
      }
      Put(kCBit, uint32_t(n));
      for (int i = 0; i < n;) {
        int k = cLen[i++];
        if (k == 0) {
          // Runs of 3 to 18 zeros use symbol 1 with 4 bits, runs of 20 or more symbol 2 with 9
          // bits. 19 fits neither, so it goes out as a single zero and a run of 18 (15 + 3).
          int count = 1;
          while (i < n && cLen[i] == 0) ++i, ++count;
          if (count <= 2) {
            for (int j = 0; j < count; ++j) Put(ptLen[0], ptCode[0]);
          } else if (count <= 18) {
            Put(ptLen[1], ptCode[1]);
            Put(4, uint32_t(count - 3));
          } else if (count == 19) {
            Put(ptLen[0], ptCode[0]);
            Put(ptLen[1], ptCode[1]);
            Put(4, 15);
          } else {
            Put(ptLen[2], ptCode[2]);
            Put(kCBit, uint32_t(count - 20));
          }
        } else {
          Put(ptLen[k + 2], ptCode[k + 2]);
        }
      }
    } else {
      Put(kTBit, 0);
      Put(kTBit, 0);
      Put(kCBit, 0);
      Put(kCBit, uint32_t(cRoot));
    }
    std::vector<uint8_t> pLen;
    std::vector<uint16_t> pCode;
    int pRoot = MakeLengths(pFreq, pLen, pCode);
    if (pRoot < 0) {
      WritePtLen(pLen, kNP, kPBit, -1);
    } else {
      Put(kPBit, 0);
      Put(kPBit, uint32_t(pRoot));
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      uint16_t c = codes[i];
      Put(cLen[c], cCode[c]);
      if (c >= 256) {
        // The position's bit count is coded, then its bits below the top one, which is implied.
        // Distance 10 is stored as 9, binary 1001: symbol 4, then 001.
        unsigned p = positions[i], bits = 0;
        for (unsigned q = p; q; q >>= 1) ++bits;
        Put(pLen[bits], pCode[bits]);
        if (bits > 1) Put(int(bits - 1), p & ((1u << (bits - 1)) - 1));
      }
    }
    codes.clear();
    positions.clear();
    Flush();
  }

  void Emit(uint16_t code, uint16_t position) {
    codes.push_back(code);
    positions.push_back(position);
    if (codes.size() == kBlockCodes) SendBlock();
  }

  uint32_t Hash(size_t at) const {
    return ((uint32_t(window[at]) << 10) ^ (uint32_t(window[at + 1]) << 5) ^ window[at + 2]) & (kHashSize - 1);
  }
  void Insert(size_t at) {
    // The hash reads three bytes, so the last two positions of the data are not entered.
    if (end - at < 3) return;
    uint64_t abs = base + at;
    uint32_t h = Hash(at);
    prev[abs & (kDict - 1)] = head[h];
    head[h] = int64_t(abs);
  }

  // Codes for the bytes up to `limit` (keeping kMaxMatch ahead unless final).
  void Encode(bool final) {
    // Holding back kMaxMatch bytes lets a match reach full length even when its bytes arrive in a
    // later Add.
    size_t limit = final ? end : (end > size_t(kMaxMatch) ? end - kMaxMatch : 0);
    while (pos < limit) {
      size_t avail = std::min<size_t>(end - pos, kMaxMatch);
      int bestLen = 0;
      size_t bestDist = 0;
      if (avail >= size_t(kMinMatch)) {
        uint64_t abs = base + pos;
        int64_t cand = head[Hash(pos)];
        for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
          uint64_t full = uint64_t(cand);
          // A distance of exactly kDict is allowed: it is stored as 8191, which still fits 13
          // bits.
          if (full >= abs || abs - full > kDict || full < base) break;
          size_t at = size_t(full - base);
          // Only a candidate that also agrees at offset bestLen can beat the best so far, so
          // others skip the full comparison. A match may run past `pos` into itself, as in a run
          // of one byte at distance 1.
          if (window[at + bestLen] == window[pos + bestLen]) {
            int l = 0;
            while (size_t(l) < avail && window[at + l] == window[pos + l]) ++l;
            if (l > bestLen) {
              bestLen = l;
              bestDist = size_t(abs - full);
              if (size_t(l) == avail) break;
            }
          }
          int64_t p = prev[full & (kDict - 1)];
          // Links must lead strictly back in the stream, or the walk could circle.
          if (p >= cand) break;
          cand = p;
        }
      }
      if (bestLen >= kMinMatch) {
        Emit(uint16_t(256 + bestLen - kMinMatch), uint16_t(bestDist - 1));
        // Positions inside the match are entered too, so later data can match from the middle of
        // it.
        for (int i = 0; i < bestLen; ++i) Insert(pos + i);
        pos += size_t(bestLen);
      } else {
        Emit(window[pos], 0);
        Insert(pos);
        ++pos;
      }
    }
  }
};

Lh5Encoder::Lh5Encoder(Sink sink) : s_(std::make_unique<State>()) {
  s_->sink = std::move(sink);
  s_->window.assign(2 * kDict + 2 * kMaxMatch, 0);
  s_->head.assign(kHashSize, -1);
  s_->prev.assign(kDict, -1);
}

Lh5Encoder::~Lh5Encoder() = default;

bool Lh5Encoder::Add(const uint8_t* data, size_t size) {
  State& s = *s_;
  while (size > 0 && !s.failed) {
    // Encode has left at most kMaxMatch bytes unmatched, so a full window always has old data to
    // drop. At 16896 bytes `pos` is at least 16640, and at least 8448 bytes are freed.
    if (s.end == s.window.size()) {
      // Keep the last kDict bytes before the position, slide the rest down.
      size_t keep = s.pos > kDict ? s.pos - kDict : 0;
      std::memmove(s.window.data(), s.window.data() + keep, s.end - keep);
      s.base += keep;
      s.pos -= keep;
      s.end -= keep;
    }
    size_t take = std::min(size, s.window.size() - s.end);
    std::memcpy(s.window.data() + s.end, data, take);
    s.end += take;
    data += take;
    size -= take;
    s.Encode(false);
  }
  return !s.failed;
}

bool Lh5Encoder::Finish() {
  State& s = *s_;
  s.Encode(true);
  s.SendBlock();
  // Zero bits fill the last byte; without them the remaining bits would never reach `out`.
  if (s.bitCount > 0) s.Put(8 - s.bitCount, 0);
  return s.Flush();
}

}  // namespace pc::archivers
