#pragma once
// Station timestamps: ISO 8601 times "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DDTHH:MM[:SS]" (seconds are also taken after a blank), on a local
// clock of unknown zone, or followed by their zone: "Z" for UTC or an offset
// from UTC, "+01:00", "-0330", "+05".
//
// The point model places the sun by the hour of day, taken as local solar
// time; station data are mostly kept in UTC or a zone's standard time. The
// forcing file is therefore written on a clock chosen here: as the timestamps
// are written, a fixed offset from UTC, or the mean solar time of a longitude.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "real.hpp"

struct Timestamp {
  int32_t year = 0, month = 0, day = 0;  // as written
  int32_t hour = 0, minute = 0, second = 0;
  bool zoned = false;      // written with "Z" or an offset from UTC
  int32_t utc_offset = 0;  // seconds the written clock runs ahead of UTC (zoned only)
  // Seconds since 1970-01-01 00:00: UTC when zoned, otherwise on the written
  // clock; the steps between rows are measured in it, so that rows whose
  // offsets change (summer time) still follow each other by their step.
  int64_t seconds = 0;

  real hour_of_day() const;  // hours after midnight, minutes and seconds as fractions
};

// The timestamp the text holds, or nothing when it is not of the form above or
// names no real date and time (month 13, 30 February, 24:00, offset +25:00).
std::optional<Timestamp> parse_timestamp(std::string_view text);

// The timestamp `seconds` after 1970-01-01 00:00, on a clock of no zone.
Timestamp timestamp_at(int64_t seconds);

// "YYYY-MM-DD HH:MM[:SS]" with the zone as written ("Z", "+01:00"), the form
// messages quote.
std::string format_timestamp(const Timestamp& t);

// "UTC", "UTC+01:00", "UTC-03:30": the clock that runs `seconds` ahead of UTC.
std::string utc_clock(int64_t seconds);

// The clock the user asked the forcing file to be written on: at most one of
// the two is set.
struct ClockOption {
  std::optional<double> utc_offset;  // hours ahead of UTC (--utc-offset)
  std::optional<double> longitude;   // degrees, east positive: its mean solar time (--longitude)
};

// The clock of the forcing file: `shift` seconds added to a row's `seconds`
// give its time there; `note` says which clock it is, for the summary line
// ("time: ..."), and is empty for timestamps of no zone written as they are.
struct OutputClock {
  int64_t shift = 0;
  std::string note;
};

// The clock for rows whose first timestamp is `first`. Without an option the
// clock is the one the timestamps are written on (the first row's offset when
// they carry one). A shift asked of timestamps without a zone cannot be made
// and throws std::invalid_argument saying so.
OutputClock output_clock(const ClockOption& option, const Timestamp& first);

// Why a row's timestamp cannot follow the first row's on one clock (one of the
// two carries a zone and the other does not), or nothing when it can.
std::optional<std::string> zone_mismatch(const Timestamp& first, const Timestamp& t);
