#pragma once
// dtr's own date advance: one day at most, an hour of exactly 24 kept as 24
// (the end of the same day), February of 29 days in every year divisible by 4.
// It differs on purpose from the models' calendar and is used only by dtr.

#include <cstdint>

#include "real.hpp"

namespace dtr {

// Days of `month` (1..12) in `year` under dtr's rule.
int32_t days_in_month(int32_t year, int32_t month);

void UPDATETIME(int32_t& year, int32_t& month, int32_t& day, real& hour, real step);

}  // namespace dtr
