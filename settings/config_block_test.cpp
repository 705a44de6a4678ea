#include "settings/config_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kvn {
namespace {

// Turns bytes into text so that a mismatch prints readably: 0x8E and 0x12 become "8E 12".
std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  // Two digits and the closing zero fit, as a byte never needs more than two.
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, "%02X", p[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }

std::vector<uint8_t> Text(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The shipped block read as raw bytes at the offsets the file holds them.
TEST(ConfigBlock, ShipsEveryFieldAtItsOffset) {
  const auto* raw = reinterpret_cast<const uint8_t*>(&Config());
  std::vector<uint8_t> windows = Bytes({34, 4, 79, 22, 2, 4, 33, 22, 5, 5, 76, 20});
  // Lowest byte first: 0x8E + 0x12 * 256 = 142 + 4608.
  std::vector<uint8_t> capacity = Bytes({0x8E, 0x12, 0, 0});  // 4750
  // A string field starts with its length byte, so the expected bytes open with the count: 3 here,
  // 8 for the marker.
  std::vector<uint8_t> mask = Bytes({3});
  for (char c : std::string("*.*")) mask.push_back(uint8_t(c));
  std::vector<uint8_t> marker = Bytes({8});
  for (uint8_t c : Text("KESTRAVO")) marker.push_back(c);
  struct Case {
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // clang-format off
  // Offset  bytes as the file holds them
  const Case cases[] = {
    {0x0000, marker},
    {0x0009, Bytes({0, 41})},                                 // pad, banner length
    {0x0034, Bytes({0, 0, 0, 0, 0})},                         // Reserved4, AppCommand[1] empty
    {0x008A, Bytes({0})},                                     // AppName[1]
    {0x091E - 30, Bytes({0})},                                // AppName[20] length
    {0x091F, Bytes({0x01, 0x07, 0x07, 0x1E, 0x0F, 0x1E, 0x07, 0x1E, 0x70})},
    {0x095C, Bytes({0xCE, 0x70})},                            // pair 30
    {0x093C, Bytes({0xF1, 0x70})},                            // pair 14
    {0x0934, Bytes({0x0E, 0x0F})},                            // pair 10
    {0x095E, windows},
    {0x096A, Bytes({0, 0, 6, 0xDD, 'A', 'L', 'T', 0xDE, ' ', 0})},
    {0x0974, mask},
    {0x0A74, Bytes({1, 1, 0})},                               // BriefList, TreeLines, CopyTarget
    {0x0E76, Bytes({0, 0, 0, 0, 0})},                         // TallScreen .. UnzipProgram
    {0x137A, capacity},
    {0x137E, Bytes({1, 0, 0})},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Must stop the test, because the next check reads the block at this offset for the full
    // length of the row.
    ASSERT_LE(c.offset + c.bytes.size(), sizeof(ConfigBlock));
    EXPECT_EQ(Hex(raw + c.offset, c.bytes.size()), Hex(c.bytes.data(), c.bytes.size()))
        << "at offset " << std::hex << c.offset;
  }
  std::string banner = Config().Banner.Get();
  EXPECT_EQ(banner.size(), 41u);
  EXPECT_NE(banner.find("Kestravolin V1.00"), std::string::npos) << banner;
}

TEST(ConfigBlock, AppEntriesFollowTheirStrideAndTheLastHasNoPad) {
  ConfigBlock block{};
  const auto* base = reinterpret_cast<const uint8_t*>(&block);
  for (int k = 1; k <= kAppEntries; ++k) {
    // Measured from the address App() hands out, so its choice of entry is tested along with the
    // layout. Entry 20 is a separate member but must still fall on the 0x72 stride.
    size_t command = reinterpret_cast<const uint8_t*>(&block.App(k).AppCommand) - base;
    size_t name = reinterpret_cast<const uint8_t*>(&block.App(k).AppName) - base;
    EXPECT_EQ(command, 0x0038u + 0x72u * (k - 1)) << "entry " << k;
    EXPECT_EQ(name, 0x008Au + 0x72u * (k - 1)) << "entry " << k;
  }
  // The name takes 31 bytes, its length and 30 characters: 0x0900 + 0x1F = 0x091F, which leaves no
  // room for a pad.
  size_t end20 = reinterpret_cast<const uint8_t*>(&block.App(20).AppName) - base + 31;
  EXPECT_EQ(end20, 0x091Fu);
  EXPECT_EQ(end20, offsetof(ConfigBlock, MouseCursorChar));
}

TEST(ConfigBlock, StringsCutToCapacityAndKeepTheirTail) {
  ShortString<6> s{};
  s.Set("ABCDEF");
  s.Set("XY");
  EXPECT_EQ(s.Get(), "XY");
  EXPECT_EQ(std::string(s.chars, 6), "XYCDEF");  // the tail stays as it was
  s.Set("0123456789");
  EXPECT_EQ(s.Get(), "012345");
  s.length = 200;  // a damaged length byte
  EXPECT_EQ(s.Get().size(), 6u);
}

// Pair 30 is the last valid one; -1 and 31 lie just outside on either side and give the fallback
// 0x07.
TEST(ConfigBlock, ColourByteOfAPairIgnoresTheDisplayAndGuardsItsIndex) {
  EXPECT_EQ(PairColorByte(kTitlePair), 0x1E);
  EXPECT_EQ(PairColorByte(kMousePair), 0xCE);
  EXPECT_EQ(PairColorByte(-1), 0x07);
  EXPECT_EQ(PairColorByte(31), 0x07);
}

}  // namespace
}  // namespace kvn
