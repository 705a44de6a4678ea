/*
 * Checks the names at and just outside their index ranges, and weekdays against known dates.
 */
#include "kit/calendar.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Calendar, NamesDaysAndMonthsAndFindsTheWeekday) {
  EXPECT_EQ(DayName(0), "Sunday");
  EXPECT_EQ(DayName(3), "Wednesday");
  EXPECT_EQ(DayName(7), "");
  EXPECT_EQ(DayName(-1), "");
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_EQ(MonthName(12), "December");
  EXPECT_EQ(MonthName(0), "");
  struct Case {
    int y, m, d, weekday;
  };
  // Includes the leap day of 2000 and the day after February in 1900, a century year without one.
  const Case cases[] = {{1994, 3, 28, 1},  {1980, 1, 1, 2}, {2000, 2, 29, 2},
                        {2107, 12, 31, 6}, {2024, 3, 1, 5}, {1900, 3, 1, 4}};
  for (const Case& c : cases) EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
}

}  // namespace
}  // namespace kit
