#include "calendar.hpp"

#include "real.hpp"

namespace {

// Days of the months in a common year; February comes from LYEAR instead.
constexpr int32_t DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days before the first of each month in a common year.
constexpr int32_t DAYS_BEFORE[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Days from 1 March of year 0, where the civil day count starts, to 1970-01-01.
constexpr int64_t DAYS_BEFORE_1970 = 719468;

}  // namespace

int32_t days_in_month(int32_t year, int32_t month) {
  return month == 2 ? LYEAR(year) : DAYS_IN_MONTH[month - 1];
}

void UPDATETIME(int32_t& year, int32_t& month, int32_t& day, real& hour, real dt) {
  hour = hour + dt;
  int32_t length = days_in_month(year, month);
  while (hour >= 24.0f) {
    hour = hour - 24.0f;
    day = day + 1;
  }
  // Carried month by month, so any number of days reaches the right date.
  while (day > length) {
    day = day - length;
    month = month + 1;
    if (month > 12) {
      month = 1;
      year = year + 1;
    }
    length = days_in_month(year, month);
  }
}

int32_t LYEAR(int32_t year) {
  if (year % 4 != 0) return 28;
  if (year % 100 == 0 && year % 400 != 0) return 28;
  return 29;
}

// Leap days by divisibility by 4 alone: 1900 and 2100 count 1 March as day 61.
int32_t JULIAN(int32_t year, int32_t month, int32_t day) {
  const int32_t leap = (year % 4 == 0 && month >= 3) ? 1 : 0;
  return day + DAYS_BEFORE[month - 1] + leap;
}

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year - (month <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - DAYS_BEFORE_1970;
}

void civil_from_days(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
  const int64_t z = days + DAYS_BEFORE_1970;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t months_from_march = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * months_from_march + 2) / 5 + 1;
  month = months_from_march < 10 ? months_from_march + 3 : months_from_march - 9;
  year = year_of_era + era * 400 + (month <= 2);
}
