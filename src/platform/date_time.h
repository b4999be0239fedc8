#pragma once
// Calendar arithmetic on DateTime (proleptic Gregorian calendar, no time
// zone: a DateTime is a local wall-clock time).
#include <cstdint>

#include "platform/services.h"

namespace kv {

bool IsLeapYear(int year);
// Days in MONTH (1 to 12) of YEAR.
int DaysInMonth(int year, int month);

// T moved by MS milliseconds (negative moves back), with the carry through
// seconds, minutes, hours, days, months and years. Fields of T outside
// their ranges are carried too. The result's year is kept within 1 to 9999.
DateTime AddMilliseconds(const DateTime& t, int64_t ms);

}  // namespace kv
