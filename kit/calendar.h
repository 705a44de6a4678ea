// Day and month names, and the weekday of a date.
#pragma once

#include <string>

namespace kit {

// 0 Sunday .. 6 Saturday; an index outside gives an empty name.
const std::string& DayName(int day);
// 1 January .. 12 December.
const std::string& MonthName(int month);
// 0 Sunday .. 6 Saturday, for a date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day);

}  // namespace kit
