/*
 * Looks up day and month names and works out weekdays by arithmetic alone.
 */
#include "kit/calendar.h"

#include <array>

namespace kit {

namespace {
const std::array<std::string, 7> kDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const std::array<std::string, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
// Returned by reference, so it must outlive the call.
const std::string kEmpty;
}  // namespace

const std::string& DayName(int day) { return (day >= 0 && day < 7) ? kDays[size_t(day)] : kEmpty; }

const std::string& MonthName(int month) { return (month >= 1 && month <= 12) ? kMonths[size_t(month - 1)] : kEmpty; }

int DayOfWeek(int year, int month, int day) {
  // Sakamoto's method: the year starts in March so February's leap day
  // falls at the end.
  static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // Guards the table index; the 0 also means Sunday.
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  // For 1994-03-28: 1994 + 498 - 19 + 4 + 2 + 28 = 2507, and 2507 % 7 = 1, Monday.
  int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  // The remainder is negative for a negative sum.
  return w < 0 ? w + 7 : w;
}

}  // namespace kit
