#pragma once
// Station timestamps: ISO 8601 local times "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DDTHH:MM[:SS]" (seconds are also taken after a blank).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "real.hpp"

struct Timestamp {
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0;
  int64_t seconds = 0;  // since 1970-01-01 00:00 on the same clock, for steps between rows

  real hour_of_day() const;  // hours after midnight, minutes and seconds as fractions
};

// The timestamp the text holds, or nothing when it is not of the form above or
// names no real date and time (month 13, 30 February, 24:00).
std::optional<Timestamp> parse_timestamp(std::string_view text);

// The timestamp `seconds` after 1970-01-01 00:00.
Timestamp timestamp_at(int64_t seconds);

// "YYYY-MM-DD HH:MM[:SS]", the form messages quote.
std::string format_timestamp(const Timestamp& t);
