#include "daily_range.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "real.hpp"
#include "record_writer.hpp"
#include "rngave.hpp"

namespace dtr {

namespace {

// Readings per day n and readings missing before the first record s, after
// checking that the day buffers can hold a day and that the first record is a
// reading of its day.
std::pair<int32_t, int32_t> day_layout(int32_t month, real hour, real dt) {
  if (month < 1 || month > 12)
    throw std::invalid_argument("month " + std::to_string(month) + " is not 1 to 12");
  if (!(dt > 0)) throw std::invalid_argument("time step " + format_real(dt) + " h is not above 0");
  const real nreal = std::round(24 / dt);  // NINT: halves away from zero
  if (!(nreal >= 1 && nreal <= MAX_READINGS))
    throw std::invalid_argument("time step " + format_real(dt) + " h gives " + format_real(nreal) +
                                " readings per day; dtr takes 1 to 96");
  const int32_t n = static_cast<int32_t>(nreal);
  const real sreal = std::round(hour / dt);
  if (!(hour >= 0 && sreal < n))
    throw std::invalid_argument("start hour " + format_real(hour) + " h gives reading " +
                                format_real(sreal + 1) + " of a day of " + std::to_string(n) +
                                " readings");
  return {n, static_cast<int32_t>(sreal)};
}

}  // namespace

void DailyRangeFilter::check_start(int32_t month, real hour, real dt) {
  day_layout(month, hour, dt);
}

DailyRangeFilter::DailyRangeFilter(int32_t month, int32_t day, int32_t year, real hour, real dt,
                                   RecordWriter& out, RecordWriter* monthly)
    : out_(out),
      monthly_(monthly),
      year_(year),
      month_(month),
      day_(day),
      hour_(hour),
      mon_(month) {
  std::tie(n_, s_) = day_layout(month, hour, dt);
  first_less_one_ = s_;
  cur_last_ = s_;
  start_day(curmax_, curmin_);
  start_day(nextmax_, nextmin_);
}

void DailyRangeFilter::write_day(const DayBuffer& readings, int32_t last, int32_t first_less_one,
                                 real range) {
  WRIDAY(out_, readings, last, first_less_one, range);
  RNGAVE(monthly_, sum_, count_, year_, month_, mon_, day_, hour_, range);
}

void DailyRangeFilter::push(const Reading& record) {
  if (finished_) throw std::logic_error("DailyRangeFilter: push after finish");
  if (!cur_complete_) {
    READDAY(cur_, cur_last_, record, curmax_, curmin_);
    cur_complete_ = cur_last_ == n_;
    return;
  }
  READDAY(next_, next_last_, record, nextmax_, nextmin_);
  if (next_last_ < n_) return;
  // The next day is whole: the current day's range is known.
  write_day(cur_, n_, first_less_one_, curmax_ - (curmin_ + nextmin_) / 2);
  std::swap(cur_, next_);
  curmax_ = nextmax_;
  curmin_ = nextmin_;
  first_less_one_ = 0;
  next_last_ = 0;
  start_day(nextmax_, nextmin_);
}

void DailyRangeFilter::finish() {
  if (finished_) throw std::logic_error("DailyRangeFilter: finish called twice");
  finished_ = true;
  if (!cur_complete_) {
    // The input ends inside its first day: the readings read are the whole day.
    if (cur_last_ > first_less_one_) write_day(cur_, cur_last_, first_less_one_, curmax_ - curmin_);
    return;
  }
  const int32_t k = next_last_;
  write_day(cur_, n_, first_less_one_,
            k > 0 ? curmax_ - (curmin_ + nextmin_) / 2 : curmax_ - curmin_);
  if (k > 0)
    write_day(next_, k, 0, nextmax_ - nextmin_);  // the partial last day gets its own range
  // The month in progress gets no record.
}

}  // namespace dtr
