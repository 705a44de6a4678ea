/*
 * Checks the conversions between host seconds and packed DOS stamps in both directions, and that
 * sizes too large for 32 bits stop at the maximum. Expected times come from mktime through Local,
 * so they follow the zone the process runs in. The last test changes TZ for the whole process and
 * must put it back for whatever runs after it.
 */
#include "pc/dos/dostime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/dos/sizes.h"

namespace pc {
namespace {

// Goes straight to mktime, with the host deciding on summer time, so it can serve as a reference
// for the conversions under test.
int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return int64_t(mktime(&tm));
}

TEST(DosTime, StampsHostTimesInLocalTimeWithinDosLimits) {
  // clang-format off
  // host time (local)                       stamp
  const struct { int64_t host; DosDateTime dos; } kCases[] = {
    {Local(2024, 2, 29, 13, 45, 31),          {2024, 2, 29, 13, 45, 30}},
    {Local(1980, 1, 1, 0, 0, 1),              {1980, 1, 1, 0, 0, 0}},
    {Local(1979, 12, 31, 23, 59, 59),         {1980, 1, 1, 0, 0, 0}},
    {-86400LL * 365 * 20,                     {1980, 1, 1, 0, 0, 0}},
    {Local(2107, 12, 31, 23, 59, 59),         {2107, 12, 31, 23, 59, 58}},
    {Local(2108, 1, 1, 0, 0, 0),              {2107, 12, 31, 23, 59, 58}},
    {int64_t(1) << 40,                        {2107, 12, 31, 23, 59, 58}},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_EQ(UnpackDosTime(DosStampFromUnix(c.host)), c.dos) << c.host;
  EXPECT_EQ(DosStampFromUnix(int64_t(1) << 40), kLastDosStamp);
  // One second before the epoch lies in 1969 or 1970 in whatever zone, well before DOS's first
  // year.
  EXPECT_EQ(DosStampFromUnix(-1), kFirstDosStamp);
}

TEST(DosTime, PacksFieldsWhereDosKeepsThem) {
  uint32_t packed = PackDosTime({2001, 3, 4, 5, 6, 8});
  DosStamp s(packed);
  // The year is stored as 2001 - 1980 = 21, giving 10752 + 96 + 4 = 10852 for the date word.
  EXPECT_EQ(s.date(), (21 << 9) | (3 << 5) | 4);
  // Seconds are stored halved, so 8 becomes 4.
  EXPECT_EQ(s.time(), (5 << 11) | (6 << 5) | 4);
  EXPECT_EQ(s.year(), 2001u);
  EXPECT_EQ(s.second(), 8u);
  int64_t back = 0;
  ASSERT_TRUE(UnixFromDosStamp(packed, back));
  EXPECT_EQ(back, Local(2001, 3, 4, 5, 6, 8));
  // clang-format off
  // fields that name no time
  const DosDateTime kBad[] = {
    {2001, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0}, {2000, 0, 1, 0, 0, 0},
    {2000, 1, 0, 0, 0, 0},  {2000, 1, 1, 24, 0, 0}, {2000, 4, 31, 0, 0, 0},
  };
  // clang-format on
  for (const auto& dt : kBad) {
    EXPECT_FALSE(ValidDosDateTime(dt)) << dt.year << "-" << int(dt.month) << "-" << int(dt.day) << " " << int(dt.hour);
    // PackDosTime checks nothing, and these bad values fit their bit fields: month 13 needs four
    // bits and hour 24 five. They come out of the stamp unchanged and have to be refused there.
    EXPECT_FALSE(UnixFromDosStamp(PackDosTime(dt), back));
  }
  // 2000 is a leap year by the 400-year rule, although it divides by 100.
  EXPECT_TRUE(ValidDosDateTime({2000, 2, 29, 23, 59, 58}));
}

TEST(DosSizes, SaturateInsteadOfWrapping) {
  // Plain truncation to 32 bits would give 0 here.
  EXPECT_EQ(DosSize(0x100000000ull), 0xFFFFFFFFu);
  EXPECT_EQ(DosSize(0x1FFFFFFFFull), 0xFFFFFFFFu) << "never the size modulo 4 GiB";
  EXPECT_EQ(DosSize(12345), 12345u);
  // The wrapped sum would be 0x10.
  EXPECT_EQ(AddSaturating(0xFFFFFFF0u, 0x20), 0xFFFFFFFFu);
  EXPECT_EQ(AddSaturating(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
  EXPECT_EQ(AddSaturating(100, 2000), 2100u);
}

// The time zone is read once and again only when TZ changes, not at every
// conversion; each conversion still agrees with mktime, summer time and
// its changes included.
TEST(DosTime, LocalTimesAgreeWithTheHostAcrossZonesAndClockChanges) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string before = saved ? saved : "";
  for (const char* zone :
       {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (int year : {1996, 2024}) {
      for (int month : {3, 4, 10, 11}) {
        // Visits days 1, 8, 15, 22, 29, 30 and 31. In the first zone 31 March is a change day in
        // both years: 02:30 does not exist then, neither offset tried gives it back, and the
        // conversion falls to mktime.
        for (int day = 1; day <= 31; day += (day < 24 ? 7 : 1)) {
          for (int minutes = 0; minutes < 24 * 60; minutes += 30) {
            const DosDateTime dt{uint16_t(year),        uint8_t(month),        uint8_t(day),
                                 uint8_t(minutes / 60), uint8_t(minutes % 60), 10};
            // Skips day 31 in April and November.
            if (!ValidDosDateTime(dt)) continue;
            int64_t seconds = 0;
            ASSERT_TRUE(UnixFromDosStamp(PackDosTime(dt), seconds));
            EXPECT_EQ(seconds, Local(year, month, day, minutes / 60, minutes % 60, 10))
                << zone << " " << year << "-" << month << "-" << day << " " << minutes;
          }
        }
      }
    }
  }
  // Set to another zone, without tzset: the next conversion follows it.
  setenv("TZ", "UTC0", 1);
  tzset();
  int64_t utc = 0, east = 0;
  ASSERT_TRUE(UnixFromDosStamp(PackDosTime({2024, 6, 1, 12, 0, 0}), utc));
  setenv("TZ", "<+05>-5", 1);
  ASSERT_TRUE(UnixFromDosStamp(PackDosTime({2024, 6, 1, 12, 0, 0}), east));
  // A POSIX zone string counts hours west as positive, so "-5" lies east of UTC and its noon comes
  // 18000 seconds sooner.
  EXPECT_EQ(utc - east, 5 * 3600);
  EXPECT_EQ(UnpackDosTime(DosStampFromUnix(utc)), (DosDateTime{2024, 6, 1, 17, 0, 0}));
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace pc
