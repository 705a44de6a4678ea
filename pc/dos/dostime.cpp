#include "pc/dos/dostime.h"

#include <cstdlib>
#include <string>

namespace pc {

uint32_t PackDosTime(const DosDateTime& dt) {
  uint32_t date = uint32_t(dt.year - 1980) << 9 | uint32_t(dt.month) << 5 | dt.day;
  uint32_t time = uint32_t(dt.hour) << 11 | uint32_t(dt.minute) << 5 | uint32_t(dt.second / 2);
  return date << 16 | time;
}

DosDateTime UnpackDosTime(uint32_t packed) {
  DosStamp s(packed);
  return {uint16_t(s.year()), uint8_t(s.month()),  uint8_t(s.day()),
          uint8_t(s.hour()),  uint8_t(s.minute()), uint8_t(s.second())};
}

bool ValidDosDateTime(const DosDateTime& dt) {
  static constexpr uint8_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (dt.year < 1980 || dt.year > 2107 || dt.month < 1 || dt.month > 12 || dt.day < 1) return false;
  bool leap = (dt.year % 4 == 0 && dt.year % 100 != 0) || dt.year % 400 == 0;
  // The table gives February 29 days, so only a common year needs the exception: 2001 gives 28,
  // 2000 gives 29.
  unsigned days = dt.month == 2 && !leap ? 28 : kDays[dt.month - 1];
  return dt.day <= days && dt.hour < 24 && dt.minute < 60 && dt.second < 60;
}

namespace {

// The host's time zone, read again only when TZ is set to another value:
// mktime reads it (and looks at the zone file) every time it is called.
void ZoneAsSet() {
  static bool read = false;
  static std::string was;
  const char* tz = std::getenv("TZ");
  const std::string now = tz ? std::string(1, '=') + tz : std::string();
  if (read && now == was) return;
  tzset();
  read = true;
  was = now;
}

bool SameFields(const struct tm& a, const struct tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The local time `want` as seconds, as mktime gives it, from the offsets a
// half day before and after it: one of them is that day's, unless the
// clock is changed twice within a day. A time that falls in a change
// (none or two instants have it) is left to mktime.
int64_t LocalToUnix(const struct tm& want) {
  struct tm copy = want;
  const int64_t asUtc = int64_t(timegm(&copy));
  int64_t found = 0;
  int matches = 0;
  long tried[2];
  for (int i = 0; i < 2; ++i) {
    time_t probe = time_t(asUtc + (i == 0 ? -43200 : 43200));
    struct tm around {};
    if (!localtime_r(&probe, &around)) break;
    tried[i] = around.tm_gmtoff;
    if (i == 1 && tried[1] == tried[0]) break;
    time_t t = time_t(asUtc - around.tm_gmtoff);
    struct tm back {};
    if (localtime_r(&t, &back) && SameFields(back, want)) {
      found = int64_t(t);
      ++matches;
    }
  }
  if (matches == 1) return found;
  copy = want;
  copy.tm_isdst = -1;
  return int64_t(mktime(&copy));
}

}  // namespace

uint32_t DosStampFromUnix(int64_t seconds) {
  ZoneAsSet();
  time_t t = time_t(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return seconds < 0 ? kFirstDosStamp : kLastDosStamp;
  int year = tm.tm_year + 1900;
  if (year < 1980) return kFirstDosStamp;
  if (year > 2107) return kLastDosStamp;
  return PackDosTime({uint16_t(year), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday), uint8_t(tm.tm_hour),
                      uint8_t(tm.tm_min), uint8_t(tm.tm_sec & ~1)});
}

bool UnixFromDosStamp(uint32_t packed, int64_t& seconds) {
  DosDateTime dt = UnpackDosTime(packed);
  if (!ValidDosDateTime(dt)) return false;
  struct tm tm {};
  tm.tm_year = dt.year - 1900;
  tm.tm_mon = dt.month - 1;
  tm.tm_mday = dt.day;
  tm.tm_hour = dt.hour;
  tm.tm_min = dt.minute;
  tm.tm_sec = dt.second;
  tm.tm_isdst = -1;  // the host decides summer time for that day
  ZoneAsSet();
  seconds = LocalToUnix(tm);
  return true;
}

}  // namespace pc
