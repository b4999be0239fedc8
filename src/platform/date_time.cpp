/*
 * Moves a DateTime by flattening it to milliseconds since 1970-01-01, adding, and splitting the
 * sum back into fields. DaysFromCivil and CivilFromDays are inverses that count in 400-year eras
 * of 146097 days, and FloorDiv keeps the arithmetic right before 1970.
 */
#include "platform/date_time.h"

#include <algorithm>

namespace kv {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date; valid for any month 1 to 12 and
// any day count (a day past the month's end simply runs on).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so the leap day falls at the end and January and February belong
  // to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01, which makes the latter day 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// Rounds down where "/" rounds toward zero: FloorDiv(-1, 12) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 has 0 days, and never indexes the table.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime AddMilliseconds(const DateTime& t, int64_t ms) {
  // Bounds that keep every sum below far from int64 overflow; the result is
  // clamped to the years 1 to 9999 anyway.
  constexpr int64_t kLimit = 20'000LL * 366 * kMsPerDay;
  ms = std::clamp<int64_t>(ms, -kLimit, kLimit);

  int64_t year = std::clamp(t.year, -1'000'000, 1'000'000);
  int64_t month0 = static_cast<int64_t>(t.month) - 1;
  // The year takes its carry before month0 is reduced. Month 14 gives month0 13, so one year more
  // and February; month 0 gives -1, so December of the year before.
  year += FloorDiv(month0, 12);
  month0 -= FloorDiv(month0, 12) * 12;

  const int64_t days = DaysFromCivil(year, month0 + 1, 1) + (static_cast<int64_t>(t.day) - 1);
  int64_t total = days * kMsPerDay + static_cast<int64_t>(t.hour) * 3'600'000 +
                  static_cast<int64_t>(t.minute) * 60'000 + static_cast<int64_t>(t.second) * 1000 +
                  t.millisecond + ms;

  const int64_t minTotal = DaysFromCivil(1, 1, 1) * kMsPerDay;
  const int64_t maxTotal = DaysFromCivil(10000, 1, 1) * kMsPerDay - 1;
  // A result out of range sticks at the first or last millisecond of the years 1 to 9999, so the
  // year fits an int below.
  total = std::clamp(total, minTotal, maxTotal);

  const int64_t day = FloorDiv(total, kMsPerDay);
  // Never negative, because the day was rounded down: a total of -1 is day -1 with 86,399,999
  // left, 23:59:59.999 on 1969-12-31.
  int64_t rest = total - day * kMsPerDay;
  DateTime r;
  int64_t y = 0;
  CivilFromDays(day, y, r.month, r.day);
  r.year = static_cast<int>(y);
  r.hour = static_cast<int>(rest / 3'600'000);
  rest %= 3'600'000;
  r.minute = static_cast<int>(rest / 60'000);
  rest %= 60'000;
  r.second = static_cast<int>(rest / 1000);
  r.millisecond = static_cast<int>(rest % 1000);
  return r;
}

}  // namespace kv
