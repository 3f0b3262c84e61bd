/*
 * Buffers a day's readings while tracking temperature extremes, so the records can be written once
 * their range is known.
 */
#include "day.hpp"

#include "real.hpp"
#include "record_writer.hpp"

namespace dtr {

void start_day(real& daymax, real& daymin) {
  daymax = -9999;
  daymin = 9999;
}

void READDAY(DayBuffer& day, int32_t& last, const Reading& r, real& daymax, real& daymin) {
  // `last` must be below MAX_READINGS here.
  day[last] = r;
  last = last + 1;
  if (daymax < r[DTR_TA]) daymax = r[DTR_TA];
  if (daymin > r[DTR_TA]) daymin = r[DTR_TA];
}

void WRIDAY(RecordWriter& out, const DayBuffer& day, int32_t last, int32_t first_less_one,
            real range) {
  // With first_less_one 2 and last 4, slots 2 and 3 are written; equal values write nothing.
  for (int32_t i = first_less_one + 1; i <= last; ++i) {
    Reading r = day[i - 1];
    r[DTR_RANGE] = range;
    out.put(r);
    out.end_record();
  }
}

}  // namespace dtr
