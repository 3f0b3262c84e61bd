#pragma once
// The model clock: a date (year, month, day) and an hour of day; and the
// day count of the civil calendar, by which the converters and the state files
// place a date on a continuous time line.

#include <cstdint>

#include "real.hpp"

// Advances the date and hour by dt hours; after it 0 <= hour < 24.
void UPDATETIME(int32_t& year, int32_t& month, int32_t& day, real& hour, real dt);
// Days of a month (1..12) of a year, February by LYEAR.
int32_t days_in_month(int32_t year, int32_t month);
// Days of February: 29 or 28 by the Gregorian rule.
int32_t LYEAR(int32_t year);
// Day of the year, 1 January = 1 (leap years by divisibility by 4 alone).
int32_t JULIAN(int32_t year, int32_t month, int32_t day);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
// The year is counted from March, so that the leap day closes it, in 400-year
// eras of 146097 days: exact for any date, before 1970 and before year 1 too.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);
void civil_from_days(int64_t days, int64_t& year, int64_t& month, int64_t& day);
