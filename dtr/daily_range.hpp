#pragma once
// DailyRangeFilter: dtr's day logic as a streaming component, for any program
// that turns sub-daily records into a point forcing file with the daily
// temperature range filled in (dtr on standard input, csv2forcing from a CSV).
//
// Records are grouped into days by counting: a day holds n = NINT(24 / dt)
// readings, reading i at hour (i - 1) dt, and the first record pushed is
// reading s + 1 of its day, s = NINT(hour / dt) (NINT: halves away from zero).
// A day is written once the next day is complete (or the input ends), every
// record of it with the day's range as value 5 and its other eight values as
// pushed:
//   range = day maximum - (day minimum + next day's minimum) / 2
// of the air temperature (value 1). The last day of the input uses its own
// maximum less the mean of its minimum and the minimum of a partial day after
// it; with no partial day after it, its own maximum less minimum. A partial
// last day (also a first day the input ends inside) gets its own maximum less
// minimum.
//
// Each written day's range is accumulated into the calendar month the day
// belongs to, whatever the start hour. When a day of a new month arrives, the
// month accumulated so far goes to the monthly writer as one record
// "month mean-range days" (integer, real, integer); the month in progress at
// the end gets no record. The writer's title line "month  average  no of days"
// is its owner's to write, before the first push.
//
// The filter writes records into the writers' buffers only; the owner flushes
// them (RecordWriter::flush) after finish() to learn of a write error.

#include <array>
#include <cstdint>

#include "day.hpp"
#include "real.hpp"

class RecordWriter;

namespace dtr {

class DailyRangeFilter {
 public:
  // Throws std::invalid_argument, its what() a message without file or line
  // such as "time step 0 h is not above 0", for a month outside 1 to 12, a
  // time step that is not above 0 or gives other than 1 to 96 readings per
  // day, or a start hour that is negative or gives s >= n. For checking a
  // header before any output is created.
  static void check_start(int32_t month, real hour, real dt);

  // The start of the first record: its date (month, day, year) and hour, and
  // the time step dt in hours, as header record 1 of a forcing file gives
  // them; the day is taken as given (dtr checks it against its calendar
  // first). `monthly` receives the monthly means ("dtr.out"); none when null.
  // Throws as check_start() does, writing nothing. The writers must outlive
  // the filter.
  DailyRangeFilter(int32_t month, int32_t day, int32_t year, real hour, real dt, RecordWriter& out,
                   RecordWriter* monthly = nullptr);

  // Takes the next data record (nine values, air temperature first); writes
  // the day before it once its day is complete.
  void push(const Reading& record);

  // Ends the input: writes the days still held, as the last day and a partial
  // last day. Call once; push() after it throws std::logic_error.
  void finish();

  int32_t readings_per_day() const { return n_; }            // n
  int32_t readings_missing_first_day() const { return s_; }  // s

 private:
  void write_day(const DayBuffer& readings, int32_t last, int32_t first_less_one, real range);

  RecordWriter& out_;
  RecordWriter* monthly_;
  int32_t n_ = 0, s_ = 0;
  // The program's date and the monthly accumulator (RNGAVE's arguments).
  int32_t year_, month_, day_;
  real hour_;
  int32_t mon_;  // month being accumulated
  real sum_ = 0;
  int32_t count_ = 0;
  // The current day (readings first_less_one_ + 1 .. cur_last_) and the next
  // day (readings 1 .. next_last_), with their extremes.
  DayBuffer cur_{}, next_{};
  int32_t first_less_one_ = 0, cur_last_ = 0, next_last_ = 0;
  real curmax_ = -9999, curmin_ = 9999, nextmax_ = -9999, nextmin_ = 9999;
  bool cur_complete_ = false;
  bool finished_ = false;
};

}  // namespace dtr
