// DailyRangeFilter used as a library, as csv2forcing uses it: records pushed
// one at a time, the filled records and the monthly means read back.

#include "daily_range.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "record_writer.hpp"

namespace {

using dtr::DailyRangeFilter;
using dtr::Reading;

// What a RecordWriter wrote into a temporary file.
class Captured {
 public:
  Captured() : file_(std::tmpfile()), writer_(file_, "captured") {}
  ~Captured() { std::fclose(file_); }
  RecordWriter& writer() { return writer_; }
  std::string text() {
    writer_.flush();
    std::string s;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) s += static_cast<char>(c);
    std::fseek(file_, 0, SEEK_END);  // the writer goes on at the end
    return s;
  }

 private:
  std::FILE* file_;
  RecordWriter writer_;
};

Reading reading(real ta) { return {ta, 0.001, 2.5, 0.7, -1, 100, 50, 3, 250}; }

// Six-hourly readings (n = 4) from hour 12 (s = 2): a first day of two.
TEST(DailyRangeFilter, FillsRangesAsRecordsArrive) {
  Captured out, monthly;
  DailyRangeFilter f(1, 31, 2003, 12, 6, out.writer(), &monthly.writer());
  EXPECT_EQ(f.readings_per_day(), 4);
  EXPECT_EQ(f.readings_missing_first_day(), 2);
  // 31 January: 0, 10; 1 February: -4, 0, 2, 6; then one reading, 1.
  for (float ta : {0.f, 10.f, -4.f, 0.f, 2.f}) f.push(reading(ta));
  EXPECT_EQ(out.text(), "");  // 31 January waits for 1 February to be whole
  f.push(reading(6));
  // 10 - (0 + -4) / 2 = 12
  EXPECT_EQ(out.text(), "0 0.001 2.5 0.7 12 100 50 3 250\n10 0.001 2.5 0.7 12 100 50 3 250\n");
  f.push(reading(1));
  f.finish();
  // 1 February: 6 - (-4 + 1) / 2 = 7.5; the partial 2 February: 1 - 1 = 0.
  EXPECT_EQ(out.text(),
            "0 0.001 2.5 0.7 12 100 50 3 250\n10 0.001 2.5 0.7 12 100 50 3 250\n"
            "-4 0.001 2.5 0.7 7.5 100 50 3 250\n0 0.001 2.5 0.7 7.5 100 50 3 250\n"
            "2 0.001 2.5 0.7 7.5 100 50 3 250\n6 0.001 2.5 0.7 7.5 100 50 3 250\n"
            "1 0.001 2.5 0.7 0 100 50 3 250\n");
  // 31 January is counted with January, written when February begins.
  EXPECT_EQ(monthly.text(), "1 12 1\n");
  EXPECT_THROW(f.push(reading(0)), std::logic_error);
}

TEST(DailyRangeFilter, WorksWithoutMonthlyMeans) {
  Captured out;
  DailyRangeFilter f(3, 1, 2003, 0, 12, out.writer());
  for (float ta : {-2.f, 4.f}) f.push(reading(ta));
  f.finish();
  EXPECT_EQ(out.text(), "-2 0.001 2.5 0.7 6 100 50 3 250\n4 0.001 2.5 0.7 6 100 50 3 250\n");
}

TEST(DailyRangeFilter, RejectsStartsItCannotGroupIntoDays) {
  struct Case {
    int month;
    real hour, dt;
    const char* message;
  };
  for (auto c : {Case{0, 0, 1, "month 0 is not 1 to 12"},
                 {2, 0, 0, "time step 0 h is not above 0"},
                 {2, 0, 0.24, "time step 0.24 h gives 100 readings per day; dtr takes 1 to 96"},
                 {2, 18, 6, "start hour 18 h gives reading 4 of a day of 4 readings"}}) {
    if (c.hour == 18) {  // the last reading of a day is a start: no complaint
      EXPECT_NO_THROW(DailyRangeFilter::check_start(c.month, c.hour, c.dt));
      continue;
    }
    try {
      DailyRangeFilter::check_start(c.month, c.hour, c.dt);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    Captured out;
    EXPECT_THROW(DailyRangeFilter(c.month, 1, 2003, c.hour, c.dt, out.writer()),
                 std::invalid_argument);
  }
}

}  // namespace
