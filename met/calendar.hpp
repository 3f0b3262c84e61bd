#pragma once
// The model clock: a date (year, month, day) and an hour of day.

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
