// The DOS attribute byte of a directory entry.
#pragma once

#include <cstdint>

namespace pc {

// One byte holding any mix of the flags: 0x21 is read-only plus archive, and SetReadOnly(false)
// turns it into 0x20. Volume and directory can be tested but have no setter; they come in through
// the constructor.
struct FileAttr {
  static constexpr uint8_t kReadOnly = 0x01;
  static constexpr uint8_t kHidden = 0x02;
  static constexpr uint8_t kSystem = 0x04;
  static constexpr uint8_t kVolume = 0x08;
  static constexpr uint8_t kDirectory = 0x10;
  static constexpr uint8_t kArchive = 0x20;
  // What a search mask with every entry kind asks for.
  static constexpr uint8_t kAnyFile = 0x3F;

  uint8_t bits = 0;

  constexpr FileAttr() = default;
  // Explicit, so a plain number does not turn into an attribute unnoticed.
  constexpr explicit FileAttr(uint8_t b) : bits(b) {}

  constexpr bool ReadOnly() const { return bits & kReadOnly; }
  constexpr bool Hidden() const { return bits & kHidden; }
  constexpr bool System() const { return bits & kSystem; }
  constexpr bool Volume() const { return bits & kVolume; }
  constexpr bool Directory() const { return bits & kDirectory; }
  constexpr bool Archive() const { return bits & kArchive; }

  constexpr void SetReadOnly(bool on) { Set(kReadOnly, on); }
  constexpr void SetHidden(bool on) { Set(kHidden, on); }
  constexpr void SetSystem(bool on) { Set(kSystem, on); }
  constexpr void SetArchive(bool on) { Set(kArchive, on); }

  friend constexpr bool operator==(FileAttr, FileAttr) = default;

 private:
  // Leaves the other bits alone. The casts bring the result, widened to int by the operators, back
  // to a byte.
  constexpr void Set(uint8_t bit, bool on) { bits = on ? uint8_t(bits | bit) : uint8_t(bits & ~bit); }
};

}  // namespace pc
