#pragma once
#include <cstdint>
#include <span>

// Mean of the first n values strictly greater than threshold, or 0 when
// there is none: the running 24-hour average of a history whose empty slots
// hold -9999.
float DAILY_AVE(std::span<const float> values, int32_t n, float threshold);
