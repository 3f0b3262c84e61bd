// The CSV tables' time column: a model time stamp as ISO 8601, in the time
// zone the converter is told.

#include "csv_time.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(IsoTime, StampsTheEndOfTheStepToTheSecond) {
  const TimeZone local;
  struct Case {
    real year, month, day, hour;
    const char* want;
  };
  for (const auto& [year, month, day, hour, want] : {
           Case{2010, 10, 1, 1, "2010-10-01T01:00:00"},
           {2010, 10, 1, 0, "2010-10-01T00:00:00"},
           {2003, 3, 24, 12.5f, "2003-03-24T12:30:00"},
           // 0.1 h steps leave the hour a little off: the nearest second.
           {2003, 3, 24, 0.30000001f, "2003-03-24T00:18:00"},
           {2003, 3, 24, 23.9999981f, "2003-03-25T00:00:00"},
           // The basin's sub-step clock keeps its solar-time shift out of the
           // date: the hour can pass 24 or fall below 0.
           {2004, 12, 31, 24.25f, "2005-01-01T00:15:00"},
           {2005, 1, 1, -0.75f, "2004-12-31T23:15:00"},
           {2000, 2, 28, 25, "2000-02-29T01:00:00"},
           {1900, 2, 28, 24, "1900-03-01T00:00:00"},
       })
    EXPECT_EQ(iso_time(year, month, day, hour, local), want) << want;
}

TEST(IsoTime, WritesTheZoneItIsTold) {
  struct Case {
    const char* offset;
    const char* longitude;
    const char* want;
  };
  for (const auto& [offset, longitude, want] : {
           Case{nullptr, nullptr, "2011-01-01T01:00:00"},
           {"1", nullptr, "2011-01-01T01:00:00+01:00"},
           {"+1", nullptr, "2011-01-01T01:00:00+01:00"},
           {"0", nullptr, "2011-01-01T01:00:00+00:00"},
           {"-3.5", nullptr, "2011-01-01T01:00:00-03:30"},
           {"5.75", nullptr, "2011-01-01T01:00:00+05:45"},
           {"+05:45", nullptr, "2011-01-01T01:00:00+05:45"},
           {"-09:30", nullptr, "2011-01-01T01:00:00-09:30"},
           // Solar time at 15 E is an hour ahead of UTC.
           {nullptr, "15", "2011-01-01T00:00:00Z"},
           {nullptr, "+15", "2011-01-01T00:00:00Z"},
           // 5.5 W: 22 minutes behind UTC.
           {nullptr, "-5.5", "2011-01-01T01:22:00Z"},
           // 5.77 E: 5.77 x 240 s = 1384.8 s, to the second 23 min 5 s ahead.
           {nullptr, "5.77", "2011-01-01T00:36:55Z"},
           // 30 E: two hours ahead, back across the new year.
           {nullptr, "30", "2010-12-31T23:00:00Z"},
       }) {
    const auto opt = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    EXPECT_EQ(iso_time(2011, 1, 1, 1, time_zone(opt(offset), opt(longitude))), want) << want;
  }
}

TEST(IsoTime, RefusesWhatIsNoZoneOrNoDate) {
  struct Case {
    const char* offset;
    const char* longitude;
    const char* message;
  };
  for (const auto& [offset, longitude, message] : {
           Case{"1", "15", "give --utc-offset or --longitude, not both"},
           {"0.01", nullptr,
            "--utc-offset 0.01: an offset of hours and whole minutes (1, -3.5, 5.75 or +05:45); "
            "for "
            "a solar-time clock give --longitude"},
           {"one", nullptr, "--utc-offset one: not a number"},
           {"+-3", nullptr, "--utc-offset +-3: not a number"},
           {"24", nullptr, "--utc-offset 24: an offset must be less than 24 hours"},
           {"+01:60", nullptr, "--utc-offset +01:60: minutes beyond 59"},
           {nullptr, "200", "--longitude 200: a longitude is -180 to 180 degrees, east positive"},
           {nullptr, "nan", "--longitude nan: not a number"},
       }) {
    const auto opt = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    try {
      time_zone(opt(offset), opt(longitude));
      ADD_FAILURE() << "accepted: " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  struct Stamp {
    real year, month, day, hour;
  };
  for (const auto& [year, month, day, hour] :
       {Stamp{2011, 13, 1, 0},
        {2011, 2, 29, 0},
        {2011, 1, 0, 0},
        {2011.5f, 1, 1, 0},
        {2011, 1, 1, std::numeric_limits<real>::quiet_NaN()}})
    EXPECT_THROW(iso_time(year, month, day, hour, TimeZone{}), std::invalid_argument)
        << year << " " << month << " " << day << " " << hour;
}

}  // namespace
