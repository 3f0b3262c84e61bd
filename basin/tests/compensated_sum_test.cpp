// The basin store, a real summed over many small steps, carries its rounding.

#include "compensated_sum.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "basin_arrays.hpp"
#include "snowlsub.hpp"

namespace {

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
