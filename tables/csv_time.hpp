#pragma once
// The time column of the converters' CSV tables: a record's Year, Month, Day
// and Hour (the end of the step, as the models stamp it) as one ISO 8601 date
// and time, "2010-10-01T01:00:00", to the nearest second.
//
// The model files hold no time zone: the clock is the forcing file's. The
// time zone of the column is therefore told to the converter:
//   none                    the run's own clock, without a designator
//                           (ISO 8601 local time; for snowpoint, local
//                           solar time)
//   --utc-offset H          the run's clock is UTC + H hours (whole minutes):
//                           "2010-10-01T01:00:00+01:00"
//   --longitude DEG         the run's clock is the local solar time of
//                           longitude DEG (east positive), UTC + DEG/15 hours,
//                           which is no whole number of minutes: the times
//                           are written in UTC, "2010-10-01T00:36:48Z"

#include <cstdint>
#include <optional>
#include <string>

#include "real.hpp"

struct TimeZone {
  enum Kind { LOCAL, OFFSET, UTC };
  Kind kind = LOCAL;
  int32_t offset_seconds = 0;  // the run's clock less UTC
};

// The zone from the values of --utc-offset and --longitude (at most one of
// them); throws std::invalid_argument with the message for a bad value.
TimeZone time_zone(const std::optional<std::string>& utc_offset,
                   const std::optional<std::string>& longitude);

// Hours from 1970-01-01 00:00 to a model time stamp on the run's clock, the
// hour kept as the model holds it (an hour beyond 0 to 24 moves the date).
// Throws std::invalid_argument when year, month and day are no date.
double stamp_hours(real year, real month, real day, real hour);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);
void civil_from_days(int64_t days, int64_t& year, int64_t& month, int64_t& day);

// The ISO 8601 text of a model time stamp. An hour outside 0 to 24 (the
// basin's detailed records carry the solar-time shift without moving the
// date) is carried into the date. Throws std::invalid_argument when year,
// month and day are no date.
std::string iso_time(real year, real month, real day, real hour, const TimeZone& zone);
