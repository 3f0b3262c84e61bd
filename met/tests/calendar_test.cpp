#include "calendar.hpp"

#include <gtest/gtest.h>

namespace {

struct Date {
  int32_t year, month, day;
  real hour;
};

bool operator==(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
}

std::ostream& operator<<(std::ostream& o, const Date& d) {
  return o << d.year << "-" << d.month << "-" << d.day << " " << d.hour << "h";
}

TEST(UPDATETIME, AdvancesTheDateByTheStep) {
  struct Case {
    Date from;
    real dt;
    Date want;
  };
  for (auto [from, dt, want] : {
           Case{{2000, 2, 28, 23.0f}, 1, {2000, 2, 29, 0.0f}},  // leap year
           {{1900, 2, 28, 23.0f}, 1, {1900, 3, 1, 0.0f}},       // century, no leap day
           {{2004, 12, 31, 23.0f}, 1, {2005, 1, 1, 0.0f}},
           {{2003, 3, 10, 23.5f}, 3, {2003, 3, 11, 2.5f}},
           {{2003, 1, 31, 0.0f}, 720, {2003, 3, 2, 0.0f}},  // 30 days over February
           {{2004, 1, 31, 0.0f}, 720, {2004, 3, 1, 0.0f}},
           {{2003, 6, 30, 23.5f}, 0.5f, {2003, 7, 1, 0.0f}},  // exactly 24 is the next day
           {{2003, 1, 1, 6.0f}, 48, {2003, 1, 3, 6.0f}},
           // 366 days from 31 Dec 2003 cross the whole leap year 2004
           {{2003, 12, 31, 0.0f}, 24 * 366, {2004, 12, 31, 0.0f}},
           {{2003, 5, 6, 13.25f}, 0, {2003, 5, 6, 13.25f}},
           // October has 31 days: its 30th runs into its 31st, its 31st into November
           {{2010, 10, 30, 23.0f}, 1, {2010, 10, 31, 0.0f}},
           {{2010, 10, 31, 23.0f}, 1, {2010, 11, 1, 0.0f}},
       }) {
    Date d = from;
    UPDATETIME(d.year, d.month, d.day, d.hour, dt);
    EXPECT_EQ(d, want) << from << " + " << dt;
  }
}

TEST(LYEAR, GivesTheDaysOfFebruaryByTheGregorianRule) {
  struct Case {
    int32_t year, days;
  };
  for (auto [year, days] :
       {Case{2000, 29}, {2004, 29}, {2400, 29}, {1900, 28}, {2100, 28}, {2003, 28}})
    EXPECT_EQ(LYEAR(year), days) << year;
}

TEST(DaysInMonth, TakesFebruaryFromLYEAR) {
  struct Case {
    int32_t year, month, days;
  };
  for (auto [year, month, days] : {Case{2003, 1, 31},
                                   {2003, 4, 30},
                                   {2003, 2, 28},
                                   {2004, 2, 29},
                                   {1900, 2, 28},
                                   {2000, 2, 29},
                                   {2003, 9, 30},
                                   {2003, 10, 31},
                                   {2003, 11, 30},
                                   {2003, 12, 31}})
    EXPECT_EQ(days_in_month(year, month), days) << year << "-" << month;
}

TEST(JULIAN, CountsLeapDaysByDivisibilityByFourAlone) {
  struct Case {
    int32_t year, month, day, want;
  };
  for (auto [year, month, day, want] : {
           Case{2003, 1, 1, 1},
           {2004, 3, 1, 61},
           {2003, 3, 1, 60},
           {2003, 12, 31, 365},
           {2004, 12, 31, 366},
           {2004, 2, 29, 60},
           {2003, 3, 23, 82},
           // 31 + 28 + 31 + 30 + 31 + 30 + 31 + 31 + 30 = 273 days before October
           {2003, 10, 1, 274},
           {2003, 11, 1, 305},
           {1900, 3, 1, 61},  // while LYEAR(1900) gives February 28 days
       })
    EXPECT_EQ(JULIAN(year, month, day), want) << year << "-" << month << "-" << day;
}

// Days from 1970-01-01, counted by hand: 70 years back to 1900 hold 17 leap
// days (1904 to 1968), 1970 to 2000 hold 7, 1970 to 2011 hold 10; 1 March of
// year 0 is the count's origin, 719468 days before 1970, and year 0 is a leap
// year, so 1 January of year 1 comes 306 days after it.
TEST(DaysFromCivil, CountsDaysFrom1970) {
  struct Case {
    int64_t year, month, day, days;
  };
  for (auto [year, month, day, days] : {
           Case{1970, 1, 1, 0},
           {1969, 12, 31, -1},
           {2000, 2, 29, 30 * 365 + 7 + 31 + 28},
           {2000, 3, 1, 30 * 365 + 7 + 31 + 29},
           {1900, 1, 1, -(70 * 365 + 17)},
           {1900, 3, 1, -(70 * 365 + 17) + 31 + 28},
           {2011, 6, 30, 41 * 365 + 10 + 31 + 28 + 31 + 30 + 31 + 29},
           {0, 3, 1, -719468},
           {1, 1, 1, -719468 + 306},
       }) {
    EXPECT_EQ(days_from_civil(year, month, day), days) << year << "-" << month << "-" << day;
    int64_t y = 0, m = 0, d = 0;
    civil_from_days(days, y, m, d);
    EXPECT_EQ(y, year) << days;
    EXPECT_EQ(m, month) << days;
    EXPECT_EQ(d, day) << days;
  }
}

// Day by day over two centuries and their leap rules (1900 and 2100 common,
// 2000 leap), each count gives the date after the one before.
TEST(DaysFromCivil, EveryDayFollowsTheOneBefore) {
  int64_t year = 1899, month = 12, day = 31;
  for (int64_t days = days_from_civil(1899, 12, 31) + 1; days <= days_from_civil(2101, 1, 1);
       ++days) {
    if (++day > days_in_month(static_cast<int32_t>(year), static_cast<int32_t>(month))) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    int64_t y = 0, m = 0, d = 0;
    civil_from_days(days, y, m, d);
    ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << days;
    ASSERT_EQ(days_from_civil(y, m, d), days);
  }
}

}  // namespace
