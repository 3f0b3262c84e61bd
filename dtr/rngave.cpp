#include "rngave.hpp"

#include "real.hpp"
#include "record_writer.hpp"
#include "updatetime.hpp"

namespace dtr {

namespace {

// The month of the calendar day whose readings start at the date. UPDATETIME
// keeps an hour of exactly 24 in its day: that date is the midnight that ends
// its day, so the readings after it belong to the following day. With a start
// hour above 0 the date's hour is that of the first reading of its own day.
int32_t month_of_day(int32_t year, int32_t month, int32_t day, real hour) {
  if (hour >= 24 && day + 1 > days_in_month(year, month)) return month % 12 + 1;
  return month;
}

}  // namespace

void RNGAVE(RecordWriter* dtrout, real& sum, int32_t& count, int32_t& year, int32_t& month,
            int32_t& mon, int32_t& day, real& hour, real range) {
  const int32_t daymonth = month_of_day(year, month, day, hour);
  if (daymonth != mon) {
    if (dtrout && count > 0) {  // only the first day can open a month with nothing accumulated
      dtrout->put(mon);
      dtrout->put(sum / count);
      dtrout->put(count);
      dtrout->end_record();
    }
    sum = 0;
    count = 0;
    mon = daymonth;
  }
  sum = sum + range;
  count = count + 1;
  UPDATETIME(year, month, day, hour, 24);
}

}  // namespace dtr
