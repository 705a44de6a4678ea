#include "pc/internal/dos/host_attr.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::dos {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

TEST(HostAttr, ReadsEveryFormTheShareServerWrites) {
  // clang-format off
  // stored bytes                                                             value
  const struct { std::string bytes; std::optional<uint32_t> value; } kCases[] = {
    {"0x20",                                                                   0x20},
    {std::string("0x22\0", 5),                                                 0x22},
    {"26",                                                                     0x26},
    {"0X2",                                                                    0x02},
    {"",                                                                       std::nullopt},
    {"zz",                                                                     std::nullopt},
    // "0x2\0" (4 bytes), version 1 and level 1 at 4, info at 8: attribute +0.
    {Bytes({'0','x','2',0, 1,0, 1,0, 0x06,0,0,0}),                             0x06},
    // "0x20\0" (5), pad to 6, version 3 and level 3, info at 12: attribute +4.
    {Bytes({'0','x','2','0',0, 0, 3,0, 3,0, 0,0, 0xFF,0,0,0, 0x23,0,0,0}),     0x23},
    // Version 5 likewise, the record's attribute wins over the prefix.
    {Bytes({'0','x','1',0, 5,0, 5,0, 0,0,0,0, 0x02,0,0,0}),                    0x02},
    // Level not equal to the version: only the prefix is believable.
    {Bytes({'0','x','2','0',0, 0, 3,0, 2,0, 0,0, 0,0,0,0, 0x07,0,0,0}),        0x20},
    // Cut short: the prefix again.
    {Bytes({'0','x','4',0, 2,0, 2,0, 0,0}),                                    0x04},
  };
  // clang-format on
  for (const auto& c : kCases) {
    auto got = ParseDosAttrib(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got, c.value) << "case of " << c.bytes.size() << " bytes: " << c.bytes.substr(0, 4);
  }
}

TEST(HostAttr, DerivesTheAttributeFromTheHost) {
  // clang-format off
  // kind              mode    dot    xattr         attr
  const struct { EntryKind kind; uint32_t mode; bool dot; std::optional<uint32_t> xattr; uint8_t attr; } kCases[] = {
    {EntryKind::File,    0644,   false, std::nullopt, 0x20},
    {EntryKind::File,    0444,   false, std::nullopt, 0x21},
    {EntryKind::File,    0644,   true,  std::nullopt, 0x22},
    {EntryKind::File,    0644,   false, 0x06,         0x06},
    {EntryKind::File,    0644,   false, 0x31,         0x20},
    {EntryKind::Dir,     0755,   false, std::nullopt, 0x10},
    {EntryKind::Dir,     0555,   false, 0x02,         0x13},
    {EntryKind::Special, 0644,   false, std::nullopt, 0x04},
  };
  // clang-format on
  for (const auto& c : kCases)
    EXPECT_EQ(DosAttrOf(c.kind, c.mode, c.dot, c.xattr), c.attr) << int(c.kind) << " " << std::oct << c.mode;
}

}  // namespace
}  // namespace pc::dos
