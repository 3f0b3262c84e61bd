// dtr's own one-day date advance.

#include "updatetime.hpp"

#include <gtest/gtest.h>

namespace {

struct Date {
  int32_t year, month, day;
  real hour;
  // Hours are compared exactly, which works because 6, 12.5, 24 and their sums with 24 have exact
  // binary values.
  bool operator==(const Date&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Date& d) {
  return os << d.year << "-" << d.month << "-" << d.day << " " << d.hour << "h";
}

TEST(DtrUpdatetime, AdvancesOneDayKeepingHour24) {
  struct Case {
    Date from, want;
  };
  // The last case runs every carry: 12.5 + 24 = 36.5 becomes 12.5, day 32 becomes 1, month 13
  // becomes 1 and the year goes up.
  for (auto [from, want] : {
           Case{{2003, 5, 10, 0}, {2003, 5, 10, 24}},   // 24 is not above 24: same day
           Case{{2003, 5, 10, 24}, {2003, 5, 11, 24}},  // 48 - 24
           Case{{2003, 5, 10, 6}, {2003, 5, 11, 6}},
           Case{{2003, 5, 31, 6}, {2003, 6, 1, 6}},
           Case{{2003, 2, 28, 24}, {2003, 3, 1, 24}},
           Case{{2004, 2, 28, 24}, {2004, 2, 29, 24}},  // divisible by 4
           Case{{1900, 2, 28, 24}, {1900, 2, 29, 24}},  // no century rule
           Case{{1900, 2, 29, 1}, {1900, 3, 1, 1}},
           Case{{2004, 12, 31, 12.5f}, {2005, 1, 1, 12.5f}},
       }) {
    // UPDATETIME changes its arguments in place, so a copy keeps the starting date for the failure
    // message.
    Date d = from;
    dtr::UPDATETIME(d.year, d.month, d.day, d.hour, 24);
    EXPECT_EQ(d, want) << "from " << from;
  }
}

}  // namespace
