// Float sums of many small amounts: the run totals and the basin store.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "basin_arrays.hpp"
#include "compensated_sum.hpp"
#include "snowlsub.hpp"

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

TEST(CompensatedSum, TheBasinStoreCarriesItsRoundingFromStepToStep) {
  // 100000 losses of 2.5e-7 m on half the basin, each step loading and
  // storing the state as the depletion step does: 0.4 - 100000 * 0.5 * 2.5e-7 = 0.3875.
  const std::vector<DepletionPoint> flat = {{0, 1}, {1, 1}};
  std::array<real, NBASINSTATEKEPT> statev{};
  statev[SWE] = 0.4f;
  statev[AFRAC] = 0.5f;
  statev[WMAX] = 0.5f;
  statev[MELTFLAG] = 1;
  for (int i = 0; i < 100000; ++i) {
    DepletionState s = load_depletion_state(statev);
    real cume = 0, cummr = 2.5e-7f, u = 0;
    basin_update(s, -2.5e-7f, 0, 0, cume, cummr, u, flat);
    store_depletion_state(s, statev);
  }
  EXPECT_NEAR(statev[SWE], 0.3875f, 6e-8f);
}

}  // namespace
