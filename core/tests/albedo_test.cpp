/*
 * Checks three small routines against values worked out by hand: the snow share of precipitation,
 * the albedo and the age of the snow surface. Each test walks a table of independent cases and
 * labels a failure with its case.
 */
#include "albedo.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "partsnow.hpp"

// At 1 C the share is (3 - 1) / (3 - (-1)) = 0.5, so 0.01 gives 0.005; at and beyond either
// threshold it stays at all or nothing.
TEST(Partsnow, SharesSnowLinearlyBetweenThresholds) {
  struct Case {
    double ta, want;
  };
  for (auto [ta, want] : {Case{-2, 0.01}, {-1, 0.01}, {1, 0.005}, {3, 0}, {4, 0}})
    EXPECT_NEAR(PARTSNOW(0.01, ta, 3, -1), want, 1e-9) << "Ta " << ta;
}

// avo = 0.95, anir0 = 0.65, abg = 0.25, aep = 0.1 m.
TEST(Albedo, AgesZenithAndShallowSnow) {
  struct Case {
    const char* what;
    double tausn, cz, depth, want;
  };
  const Case cases[] = {
      {"new snow, high sun, deep", 0, 0.6, 1, 0.8},
      {"no zenith correction from cz = 0.5 on", 0, 0.5, 1, 0.8},
      // age factor 1/2: (0.9 * 0.95 + 0.75 * 0.65) / 2
      {"tausn 1", 1, 0.6, 1, 0.67125},
      // f_zen = 1: 0.95 + 0.4 * 0.05 = 0.97 and 0.65 + 0.4 * 0.35 = 0.79
      {"sun at the horizon", 0, 0, 1, 0.88},
      // f_zen = 0.5 (3 / 2 - 1) = 0.25: 0.955 and 0.685
      {"cz 0.25", 0, 0.25, 1, 0.82},
      {"bare ground", 0, 0.6, 0, 0.25},
      // r = 0.5 exp(-0.25) = 0.389400: 0.3894 * 0.25 + 0.6106 * 0.8
      {"half the extinction depth", 0, 0.6, 0.05, 0.585830},
      {"exactly the extinction depth", 0, 0.6, 0.1, 0.8},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ALBEDO(c.tausn, c.cz, c.depth, 0.1, 0.25, 0.95, 0.65), c.want, 2e-6) << c.what;
}

// The half-renewal case pins the order: ageing first gives (0.1 + 0.00828) * 0.5 = 0.05414, while
// renewing first would give 0.05 + 0.00828 = 0.05828 and fail.
TEST(Agesn, AgesByTemperatureThenRenewsWithSnowfall) {
  struct Case {
    const char* what;
    double tausn, dt, ps, ts, dnewsnow, want;
  };
  const Case cases[] = {
      // r1 = r2 = 1: 0.0036 * 2.3 per hour
      {"0 C, one hour", 0.1, 1, 0, 0, 0.002, 0.10828},
      {"0 C, three hours", 0.1, 3, 0, 0, 0.002, 0.12484},
      // r1 = exp(5000 (1/273.15 - 1/263.15)) = 0.498770, r2 = r1^10 = 0.000953
      {"-10 C", 0, 1, 0, -10, 0.002, 0.0028790},
      // r1 = 1.069049, r2 capped at 1
      {"+1 C", 0, 1, 0, 1, 0.002, 0.0085286},
      {"snowfall of dnewsnow renews", 0.5, 1, 0.002, 0, 0.002, 0},
      {"more than dnewsnow, not below 0", 0.5, 1, 0.004, 0, 0.002, 0},
      {"half of dnewsnow halves the aged value", 0.1, 1, 0.001, 0, 0.002, 0.05414},
      {"no renewal depth: any snowfall renews", 0.5, 1, 1e-6, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // AGESN updates the age in place, so each case works on its own copy.
    double tausn = c.tausn;
    AGESN(tausn, c.dt, c.ps, c.ts, 273.15, c.dnewsnow);
    EXPECT_NEAR(tausn, c.want, 2e-6) << c.what;
  }
}
