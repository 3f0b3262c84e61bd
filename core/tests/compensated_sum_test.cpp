// Run totals of many small amounts carry their rounding forward.

#include "compensated_sum.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A million steps of 1e-6 m (as a float, 9.99999997e-7) on a store of 0.5 m
// hold 0.5 + 0.999999997 m. A plain float sum rounds every step to a whole
// number of the store's units (5.96e-8 m below 1 m, 1.19e-7 m above), always
// the same way, and ends some 1e-2 m off.
TEST(CompensatedSum, AMillionSmallStepsOnALargeStoreKeepTheirWater) {
  RunTotal total;
  total.add(0.5f);
  float plain = 0.5f;  // what a float total would hold
  for (int i = 0; i < 1000000; ++i) {
    total.add(1e-6f);
    plain += 1e-6f;
  }
  EXPECT_NEAR(total.sum, 1.5f, 1.2e-7f);
  EXPECT_GT(std::abs(plain - 1.5f), 1e-3f);  // what the compensation takes away
}

}  // namespace
