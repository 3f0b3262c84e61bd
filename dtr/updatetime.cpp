#include "updatetime.hpp"

#include "real.hpp"

namespace dtr {

int32_t days_in_month(int32_t year, int32_t month) {
  static constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) return year % 4 == 0 ? 29 : 28;  // no century rule
  return DAYS[month - 1];
}

void UPDATETIME(int32_t& year, int32_t& month, int32_t& day, real& hour, real step) {
  hour = hour + step;
  const int32_t ndays = days_in_month(year, month);
  // Each carry is tested once, and strictly: hour 24 stays in its day.
  if (hour > 24) {
    hour = hour - 24;
    day = day + 1;
  }
  if (day > ndays) {
    day = 1;
    month = month + 1;
  }
  if (month > 12) {
    month = 1;
    year = year + 1;
  }
}

}  // namespace dtr
