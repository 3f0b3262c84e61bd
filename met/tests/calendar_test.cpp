#include "calendar.hpp"

#include <gtest/gtest.h>

namespace {

struct Date { int32_t year, month, day; real hour; };

bool operator==(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
}

std::ostream& operator<<(std::ostream& o, const Date& d) {
  return o << d.year << "-" << d.month << "-" << d.day << " " << d.hour << "h";
}

TEST(UPDATETIME, AdvancesTheDateByTheStep) {
  struct Case { Date from; real dt; Date want; };
  for (auto [from, dt, want] : {
           Case{{2000, 2, 28, 23.0f}, 1, {2000, 2, 29, 0.0f}},   // leap year
           {{1900, 2, 28, 23.0f}, 1, {1900, 3, 1, 0.0f}},         // century, no leap day
           {{2004, 12, 31, 23.0f}, 1, {2005, 1, 1, 0.0f}},
           {{2003, 3, 10, 23.5f}, 3, {2003, 3, 11, 2.5f}},
           {{2003, 1, 31, 0.0f}, 720, {2003, 3, 2, 0.0f}},        // 30 days over February
           {{2004, 1, 31, 0.0f}, 720, {2004, 3, 1, 0.0f}},
           {{2003, 6, 30, 23.5f}, 0.5f, {2003, 7, 1, 0.0f}},      // exactly 24 is the next day
           {{2003, 1, 1, 6.0f}, 48, {2003, 1, 3, 6.0f}},
           // 366 days from 31 Dec 2003 cross the whole leap year 2004
           {{2003, 12, 31, 0.0f}, 24 * 366, {2004, 12, 31, 0.0f}},
           {{2003, 5, 6, 13.25f}, 0, {2003, 5, 6, 13.25f}},
       }) {
    Date d = from;
    UPDATETIME(d.year, d.month, d.day, d.hour, dt);
    EXPECT_EQ(d, want) << from << " + " << dt;
  }
}

TEST(LYEAR, GivesTheDaysOfFebruaryByTheGregorianRule) {
  struct Case { int32_t year, days; };
  for (auto [year, days] : {Case{2000, 29}, {2004, 29}, {2400, 29}, {1900, 28}, {2100, 28},
                            {2003, 28}})
    EXPECT_EQ(LYEAR(year), days) << year;
}

TEST(DaysInMonth, TakesFebruaryFromLYEAR) {
  struct Case { int32_t year, month, days; };
  for (auto [year, month, days] : {Case{2003, 1, 31}, {2003, 4, 30}, {2003, 2, 28}, {2004, 2, 29},
                                   {1900, 2, 28}, {2000, 2, 29}, {2003, 12, 31}})
    EXPECT_EQ(days_in_month(year, month), days) << year << "-" << month;
}

TEST(JULIAN, CountsLeapDaysByDivisibilityByFourAlone) {
  struct Case { int32_t year, month, day, want; };
  for (auto [year, month, day, want] : {
           Case{2003, 1, 1, 1}, {2004, 3, 1, 61}, {2003, 3, 1, 60}, {2003, 12, 31, 365},
           {2004, 12, 31, 366}, {2004, 2, 29, 60}, {2003, 3, 23, 82},
           {1900, 3, 1, 61},  // while LYEAR(1900) gives February 28 days
       })
    EXPECT_EQ(JULIAN(year, month, day), want) << year << "-" << month << "-" << day;
}

}  // namespace
