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

// Below -50 C the pressures follow e(-50) exp(b (1/223.15 - 1/TK)), b matched
// to the polynomial's slope at -50. Over water: e(-50) = 0.0633777 hPa, slope
// 0.00765684 hPa/K, b = 0.00765684 / 0.0633777 * 223.15^2 = 6015.99 K; over
// ice: 0.0396282 hPa, 0.00461019 hPa/K, b = 5793.07 K. At -65 C (208.15 K),
// 1/223.15 - 1/208.15 = -3.22930e-4.
TEST(Vapour, SmallAndPositiveBelowThePolynomialsRange) {
  struct Case {
    const char* what;
    double T, wantW, wantI;
  };
  const Case cases[] = {
      {"at the limit: the polynomials", -50, 6.337766, 3.962816},
      // 6.337766 exp(-6015.99 * 3.22930e-4), 3.962816 exp(-5793.07 * 3.22930e-4)
      {"-65 C", -65, 0.908227, 0.610276},
      // 1/223.15 - 1/183.15 = -9.78734e-4
      {"-90 C", -90, 0.0175726, 0.0136664},
      {"absolute zero", -273.15, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SVPW(c.T), c.wantW, 5e-6 * c.wantW) << c.what;
    EXPECT_NEAR(SVPI(c.T), c.wantI, 5e-6 * c.wantI) << c.what;
  }
  // The continuation joins the polynomial without a step and falls steadily.
  EXPECT_NEAR(SVPW(-50 - 1e-9), SVPW(-50), 1e-8);
  EXPECT_NEAR(SVPI(-50 - 1e-9), SVPI(-50), 1e-8);
  for (double T = -50; T > -120; T -= 0.5) {
    EXPECT_GT(SVPW(T), SVPW(T - 0.5)) << T;
    EXPECT_GT(SVPI(T), SVPI(T - 0.5)) << T;
    EXPECT_GT(SVPI(T - 0.5), 0) << T;
  }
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
