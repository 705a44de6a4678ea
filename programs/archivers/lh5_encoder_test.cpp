// What the -lh5- writer makes is read back by the LZH library's own decoder.
#include <gtest/gtest.h>
#include <lha_decoder.h>

#include <cstring>
#include <random>
#include <string>

#include "programs/archivers/lh5_encoder.h"

namespace pc::archivers {
namespace {

// Each Add gets at most `piece` bytes: 2000 bytes in pieces of 777 go in as 777, 777 and 446.
// Empty data makes no Add call, so only Finish runs.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, size_t piece) {
  std::vector<uint8_t> out;
  Lh5Encoder enc([&](const uint8_t* p, size_t n) {
    out.insert(out.end(), p, p + n);
    return true;
  });
  for (size_t at = 0; at < data.size(); at += piece) enc.Add(data.data() + at, std::min(piece, data.size() - at));
  enc.Finish();
  return out;
}

struct Input {
  const std::vector<uint8_t>* data;
  size_t at = 0;
};

// Once everything is handed out this returns 0, which the decoder takes as the end of its input.
size_t Feed(void* buf, size_t len, void* user) {
  auto& in = *static_cast<Input*>(user);
  size_t n = std::min(len, in.data->size() - in.at);
  std::memcpy(buf, in.data->data() + in.at, n);
  in.at += n;
  return n;
}

// A stream that gives out before `length` bytes leaves the result cut to what came, so the
// comparison fails on size instead of seeing zero filling.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t length) {
  Input in{&packed};
  char name[] = "-lh5-";
  LHADecoder* dec = lha_decoder_new(lha_decoder_for_name(name), Feed, &in, length);
  std::vector<uint8_t> out(length);
  size_t got = 0;
  while (got < length) {
    size_t n = lha_decoder_read(dec, out.data() + got, length - got);
    if (n == 0) break;
    got += n;
  }
  lha_decoder_free(dec);
  out.resize(got);
  return out;
}

TEST(Lh5Encoder, WhatItWritesDecodesToTheSameBytes) {
  // The fixed seed repeats the same data on every run; both random cases draw from this one
  // generator, so their order matters.
  std::mt19937 rng(7);
  auto bytes = [](size_t n, auto gen) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = gen(i);
    return v;
  };
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 977) + " of the file\r\n";
  // The last case repeats every 9000 bytes, farther back than the 8192 of the window.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"two different bytes", {1, 2}},
      {"one byte repeated", std::vector<uint8_t>(300000, 'a')},
      {"every byte value", bytes(256 * 40, [](size_t i) { return uint8_t(i); })},
      {"random", bytes(200000, [&](size_t) { return uint8_t(rng()); })},
      {"few symbols, skewed", bytes(150000, [&](size_t) { return uint8_t(rng() % 1000 < 990 ? 0 : rng() % 256); })},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"repeats farther than the window",
       bytes(100000, [&](size_t i) { return uint8_t((i % 9000) * 2654435761u >> 13); })},
  };
  for (const Case& c : cases) {
    // The first size exceeds every input here, so one Add takes it whole; 777 makes the encoder
    // carry its state across calls.
    for (size_t piece : {size_t(1) << 20, size_t(777)}) {
      std::vector<uint8_t> packed = Encode(c.data, piece);
      EXPECT_EQ(Decode(packed, c.data.size()), c.data) << c.what << " in pieces of " << piece;
      // An encoder that found no matches could still pass the round trip, so these two repetitive
      // inputs must also shrink below a quarter.
      if (std::string(c.what) == "text" || std::string(c.what) == "one byte repeated") {
        EXPECT_LT(packed.size(), c.data.size() / 4) << c.what;
      }
    }
  }
}

TEST(LzhCrc, IsTheArchiveCrc16) {
  const char* check = "123456789";
  EXPECT_EQ(LzhCrc(0, reinterpret_cast<const uint8_t*>(check), 9), 0xBB3D);
}

}  // namespace
}  // namespace pc::archivers
