#include <gtest/gtest.h>

#include "tavg.hpp"
#include "vapour.hpp"

TEST(Vapour, PhaseBySignOfTemperature) {
  EXPECT_FLOAT_EQ(SVP(0), 100 * 6.1078);  // 0 C counts as water
  EXPECT_FLOAT_EQ(SVPI(0), 100 * 6.109178);
  EXPECT_FLOAT_EQ(SVP(-1e-3), SVPI(-1e-3));
  EXPECT_FLOAT_EQ(SVP(5), SVPW(5));
  // the polynomials at -10 C: 2.86350 hPa over water, 2.59646 hPa over ice
  EXPECT_NEAR(SVPW(-10), 286.350, 0.002);
  EXPECT_NEAR(SVPI(-10), 259.646, 0.002);
}

// Ground layer rhog de cg = 1700 * 0.1 * 2.09 = 355.3 kJ/m2/K.
TEST(Tavg, RelatesEnergyContentToTemperature) {
  struct Case {
    const char* what;
    double U, W, want;
  };
  const Case cases[] = {
      // C = 1000 * 0.1 * 2.09 + 355.3 = 564.3
      {"cold pack", -564.3, 0.1, -1},
      {"U = 0", 0, 0.1, 0},
      {"isothermal wet pack", 1000, 0.1, 0},
      // 0.001 m melts with 333.5 kJ/m2: the surplus 355.3 warms 355.3 + 2.09
      {"all snow melted", 333.5 + 357.39, 0.001, 1},
      {"bare ground", 710.6, 0, 2},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(TAVG(c.U, c.W, 1000, 2.09, 0, 1700, 0.1, 2.09, 333.5), c.want, 1e-5) << c.what;
}
