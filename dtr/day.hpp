#pragma once
// One day of forcing records: READDAY takes its readings one at a time and
// finds the extremes of the air temperature, WRIDAY writes it back with the
// day's temperature range.

#include <array>
#include <cstdint>

#include "real.hpp"

class RecordWriter;

namespace dtr {

// Positions in a forcing data record (point program layout).
enum DtrRecordIndex : int { DTR_TA = 0, DTR_RANGE = 4, NDTR_RECORD = 9 };

inline constexpr int32_t MAX_READINGS = 96;  // readings per day a day buffer holds

using Reading = std::array<real, NDTR_RECORD>;
using DayBuffer = std::array<Reading, MAX_READINGS>;  // reading i of the day at [i - 1]

// A day starts with no readings: maximum -9999, minimum 9999.
void start_day(real& daymax, real& daymin);

// Stores `r` as reading last + 1 of `day`, raises `last` to it, and tracks the
// maximum and minimum of the air temperature.
void READDAY(DayBuffer& day, int32_t& last, const Reading& r, real& daymax, real& daymin);

// Writes readings first_less_one + 1 .. last, each with `range` as its fifth value.
void WRIDAY(RecordWriter& out, const DayBuffer& day, int32_t last, int32_t first_less_one,
            real range);

}  // namespace dtr
