/*
 * Turns calendar fields into a packed DOS stamp and back, and host seconds into a stamp and back,
 * with DosDateTime as the step between. Packing checks nothing, so the host conversions guard the
 * range: one clamps the year before it packs, the other validates the unpacked fields before
 * mktime, which would turn 30 February into a day in March.
 */
#include "pc/dos/dostime.h"

namespace pc {

uint32_t PackDosTime(const DosDateTime& dt) {
  uint32_t date = uint32_t(dt.year - 1980) << 9 | uint32_t(dt.month) << 5 | dt.day;
  uint32_t time = uint32_t(dt.hour) << 11 | uint32_t(dt.minute) << 5 | uint32_t(dt.second / 2);
  return date << 16 | time;
}

DosDateTime UnpackDosTime(uint32_t packed) {
  DosStamp s(packed);
  return {uint16_t(s.year()), uint8_t(s.month()), uint8_t(s.day()),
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

uint32_t DosStampFromUnix(int64_t seconds) {
  time_t t = time_t(seconds);
  struct tm tm {};
  // localtime_r fails when the year does not fit tm_year; the sign then tells which end to clamp
  // to.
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
  tm.tm_isdst = -1;  // let the host decide summer time for that day
  seconds = int64_t(mktime(&tm));
  return true;
}

}  // namespace pc
