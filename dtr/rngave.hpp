#pragma once
// Monthly means of the daily temperature range, written to "dtr.out".

#include <cstdint>

#include "real.hpp"

class RecordWriter;

namespace dtr {

// Accumulates the range of the day that starts at the date (year, month,
// day, hour) into the month it belongs to, then advances the date by 24 hours.
// When that day opens a new month, the month being accumulated (`mon`) is
// first written to `dtrout` (when there is one) as month, sum / count, count,
// and the sums start again.
void RNGAVE(RecordWriter* dtrout, real& sum, int32_t& count, int32_t& year, int32_t& month,
            int32_t& mon, int32_t& day, real& hour, real range);

}  // namespace dtr
