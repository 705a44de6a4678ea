// The packed DOS date and time of a directory entry: the date in the high
// word (year-1980:7, month:4, day:5), the time in the low word (hour:5,
// minute:6, seconds/2:5), as the run-time's PackTime gives them.
#pragma once

#include <cstdint>
#include <ctime>

namespace pc {

struct DosDateTime {
  uint16_t year = 1980;  // 1980..2107
  uint8_t month = 1;     // 1..12
  uint8_t day = 1;       // 1..31
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;  // even; an odd second is rounded down when packed
  friend constexpr bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

struct DosStamp {
  uint32_t packed = 0x00210000;  // 01-01-1980 00:00:00

  constexpr DosStamp() = default;
  constexpr explicit DosStamp(uint32_t p) : packed(p) {}

  constexpr uint16_t date() const { return uint16_t(packed >> 16); }
  constexpr uint16_t time() const { return uint16_t(packed); }
  constexpr unsigned year() const { return 1980 + (packed >> 25); }
  constexpr unsigned month() const { return (packed >> 21) & 0x0F; }
  constexpr unsigned day() const { return (packed >> 16) & 0x1F; }
  constexpr unsigned hour() const { return (packed >> 11) & 0x1F; }
  constexpr unsigned minute() const { return (packed >> 5) & 0x3F; }
  constexpr unsigned second() const { return (packed & 0x1F) * 2; }
};

constexpr uint32_t kFirstDosStamp = 0x00210000;  // 01-01-1980 00:00:00
constexpr uint32_t kLastDosStamp = 0xFF9FBF7D;   // 31-12-2107 23:59:58

// Packs the fields; out-of-range fields are not checked (see ValidDosDateTime).
uint32_t PackDosTime(const DosDateTime& dt);
DosDateTime UnpackDosTime(uint32_t packed);
// True when the fields name a real date and time DOS can store.
bool ValidDosDateTime(const DosDateTime& dt);

// Host seconds since the epoch to a stamp in local time: seconds rounded down
// to even, before 1980 the first stamp, after 2107 the last.
uint32_t DosStampFromUnix(int64_t seconds);
// A stamp back to host seconds (local time). False for a stamp that names no
// real date or time.
bool UnixFromDosStamp(uint32_t packed, int64_t& seconds);

}  // namespace pc
