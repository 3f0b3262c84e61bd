// The depletion curve lookup and the basin update after a core step.

#include <gtest/gtest.h>

#include <vector>

#include "snowlsub.hpp"

namespace {

const std::vector<DepletionPoint> curve = {{0, 0}, {0.5f, 0.6f}, {1, 1}};

TEST(Ablat, ReadsTheCurveBetweenItsPoints) {
  // Between (0,0) and (0.5,0.6) the slope is 1.2; between (0.5,0.6) and (1,1) it is 0.8.
  struct Case {
    real x, want;
  };
  for (auto [x, want] : {Case{1.2f, 1},
                         {1, 1},
                         {0, 0},
                         {-0.1f, 0},
                         {0.75f, 0.8f},
                         {0.4f, 0.48f},
                         {0.2f, 0.24f},
                         {0.5f, 0.6f}})
    EXPECT_NEAR(ABLAT(x, curve), want, 1e-6f) << "x " << x;
}

TEST(Ablat, ClampsAboveOneAndKeepsTheFirstAreaBeyondTheCurve) {
  const std::vector<DepletionPoint> high = {{0, 0}, {0.5f, 1.4f}, {1, 1.4f}};
  EXPECT_NEAR(ABLAT(0.25f, high), 0.7f, 1e-6f);  // 1.4 * 0.25 / 0.5
  EXPECT_EQ(ABLAT(0.75f, high), 1.0f);           // 1.4 clamped
  // No point from the second on reaches x = 0.8: the first point's area.
  const std::vector<DepletionPoint> short_curve = {{0, 0.2f}, {0.5f, 0.6f}};
  EXPECT_EQ(ABLAT(0.8f, short_curve), 0.2f);
}

TEST(CoveredWaterEquivalent, BareFollowingAndFreshSnowOnAnOlderPack) {
  struct Case {
    const char* what;
    DepletionState s;
    real want;
  };
  const Case cases[] = {
      {"no store", {.baw = 0, .afrac = 0.5f, .wmax = 0.4f, .meltflag = 0, .wtgt = 0.1f}, 0},
      {"no area", {.baw = 0.2f, .afrac = 0, .wmax = 0.4f, .meltflag = 0, .wtgt = 0.1f}, 0},
      {"on the curve", {.baw = 0.3f, .afrac = 0.6f, .wmax = 0.5f, .meltflag = 1}, 0.5f},
      // (0.05^2/(1 - 0.8) + 0.3^2/0.8)/0.35 = (0.0125 + 0.1125)/0.35
      {"fresh snow",
       {.baw = 0.35f,
        .afrac = 1,
        .wmax = 0.5f,
        .meltflag = 0,
        .wtgt = 0.3f,
        .wtgtmax = 0.35f,
        .aftgt = 0.8f},
       0.125f / 0.35f},
  };
  for (Case c : cases) EXPECT_NEAR(covered_water_equivalent(c.s), c.want, 1e-6f) << c.what;
}

TEST(CoveredWaterEquivalent, BareBasinRestartsTheCurve) {
  DepletionState s{.baw = 0,
                   .afrac = 0.3f,
                   .wmax = 0.4f,
                   .meltflag = 0,
                   .wtgt = 0.1f,
                   .wtgtmax = 0.2f,
                   .aftgt = 0.7f};
  covered_water_equivalent(s);
  EXPECT_EQ(s.afrac, 0);
  EXPECT_EQ(s.wmax, real(1e-6));
  EXPECT_EQ(s.wtgtmax, 0);
  EXPECT_EQ(s.meltflag, 1);
  EXPECT_EQ(s.wtgt, 0.1f);  // kept
  EXPECT_EQ(s.aftgt, 0.7f);
}

// One basin update with the core's step given by name.
struct CoreStep {
  real dW, psnow = 0, cump = 0, cume = 0, cummr = 0, u = 0;
};

struct Updated {
  DepletionState s;
  BasinFluxes f;
  CoreStep core;
};

Updated update(DepletionState s, CoreStep c) {
  const BasinFluxes f = basin_update(s, c.dW, c.psnow, c.cump, c.cume, c.cummr, c.u, curve);
  return {s, f, c};
}

TEST(BasinUpdate, SnowfallCoversTheWholeBasin) {
  // On a bare basin: the new snow is a new accumulation.
  auto [s, f, c] = update({.baw = 0, .afrac = 0, .wmax = 1e-6f, .meltflag = 1},
                          {.dW = 0.02f, .psnow = 0.02f, .cump = 0.02f, .cummr = 0.001f});
  EXPECT_EQ(s.baw, 0.02f);
  EXPECT_EQ(s.wmax, 0.02f);
  EXPECT_EQ(s.meltflag, 1);
  EXPECT_EQ(s.wtgt, 0);
  EXPECT_EQ(s.aftgt, 0);
  EXPECT_EQ(f.afracnew, 1);
  EXPECT_EQ(f.baswin, 0.001f);  // the whole basin's outflow is the core's

  // On a partly covered basin: the older pack is remembered.
  auto [s2, f2, c2] = update({.baw = 0.3f, .afrac = 0.8f, .wmax = 0.5f, .meltflag = 1},
                             {.dW = 0.05f, .psnow = 0.05f, .cump = 0.05f});
  EXPECT_EQ(s2.meltflag, 0);
  EXPECT_EQ(s2.wtgt, 0.3f);
  EXPECT_EQ(s2.aftgt, 0.8f);
  EXPECT_NEAR(s2.baw, 0.35f, 1e-7f);
  EXPECT_EQ(s2.wtgtmax, s2.baw);
  EXPECT_EQ(s2.wmax, 0.5f);
  EXPECT_EQ(f2.afracnew, 1);
}

TEST(BasinUpdate, SnowfallThatTriplesTheOlderPackStartsANewAccumulation) {
  // Fresh snow on an older pack of Wtgt 0.1 with the curve's scale at 0.5:
  // BAW 0.25 + 0.06 = 0.31 is more than 3 Wtgt = 0.3 and starts a new
  // accumulation whose scale is 0.31; 0.25 + 0.04 = 0.29, just under, stays
  // fresh snow on the older pack (a factor of 2 would start one at 0.2).
  struct Case {
    float dW;
    int32_t meltflag;
    float wmax;
  };
  for (auto [dW, meltflag, wmax] : {Case{0.06f, 1, 0.31f}, {0.04f, 0, 0.5f}}) {
    auto [s, f, c] = update({.baw = 0.25f,
                             .afrac = 1,
                             .wmax = 0.5f,
                             .meltflag = 0,
                             .wtgt = 0.1f,
                             .wtgtmax = 0.25f,
                             .aftgt = 0.6f},
                            {.dW = dW, .psnow = dW});
    EXPECT_EQ(s.meltflag, meltflag) << "dW " << dW;
    EXPECT_NEAR(s.wmax, wmax, 1e-7f) << "dW " << dW;  // 0.31 is below the old 0.5
    EXPECT_EQ(s.wtgt, 0.1f) << "dW " << dW;
    EXPECT_NEAR(s.wtgtmax, 0.25f + dW, 1e-7f) << "dW " << dW;
    EXPECT_EQ(f.afracnew, 1) << "dW " << dW;
  }
}

TEST(BasinUpdate, RainHeldBySnowGrowsTheStoreOnTheCoveredArea) {
  // 0.3 + 0.01 * 0.6; outflow 0.6 * 0.002 from the snow, 0.4 * 0.012 from bare ground.
  auto [s, f, c] = update({.baw = 0.3f, .afrac = 0.6f, .wmax = 0.5f, .meltflag = 1},
                          {.dW = 0.01f, .cump = 0.012f, .cume = -0.001f, .cummr = 0.002f});
  EXPECT_NEAR(s.baw, 0.306f, 1e-7f);
  EXPECT_EQ(f.afracnew, 0.6f);
  EXPECT_NEAR(f.baswin, 0.006f, 1e-9f);
  EXPECT_NEAR(f.basub, -0.0006f, 1e-9f);
  EXPECT_EQ(s.meltflag, 1);

  // Above the curve's scale the accumulation grows.
  auto [s2, f2, c2] = update({.baw = 0.3f,
                              .afrac = 1,
                              .wmax = 0.305f,
                              .meltflag = 0,
                              .wtgt = 0.2f,
                              .wtgtmax = 0.3f,
                              .aftgt = 0.5f},
                             {.dW = 0.01f, .cump = 0.01f});
  EXPECT_NEAR(s2.wmax, 0.31f, 1e-7f);
  EXPECT_EQ(s2.meltflag, 1);
}

TEST(BasinUpdate, LossMovesAfracDownTheCurveNeverUp) {
  struct Case {
    const char* what;
    DepletionState s;
    real dW, baw, afracnew;
    int32_t meltflag;
  };
  const Case cases[] = {
      // BAW 0.214 - 0.7 * 0.02 = 0.2; BAW/Wmax 0.4 on the curve gives 0.48.
      {"on the curve",
       {.baw = 0.214f, .afrac = 0.7f, .wmax = 0.5f, .meltflag = 1},
       -0.02f,
       0.2f,
       0.48f,
       1},
      {"already below the curve",
       {.baw = 0.208f, .afrac = 0.4f, .wmax = 0.5f, .meltflag = 1},
       -0.02f,
       0.2f,
       0.4f,
       1},
      // Fresh snow melting back: Weq = 0.5 - 0.2 * (0.4 - 0.35)/(0.4 - 0.3) = 0.4; the curve
      // at 0.8 gives 0.6 + 0.3 * 0.8 = 0.84.
      {"fresh snow melting back",
       {.baw = 0.37f,
        .afrac = 1,
        .wmax = 0.5f,
        .meltflag = 0,
        .wtgt = 0.3f,
        .wtgtmax = 0.4f,
        .aftgt = 0.8f},
       -0.02f,
       0.35f,
       0.84f,
       0},
      // Below the older pack: back on the curve at 0.295/0.5 = 0.59, 0.6 + 0.09 * 0.8.
      {"fresh snow gone",
       {.baw = 0.305f,
        .afrac = 1,
        .wmax = 0.5f,
        .meltflag = 0,
        .wtgt = 0.3f,
        .wtgtmax = 0.4f,
        .aftgt = 0.8f},
       -0.01f,
       0.295f,
       0.672f,
       1},
      // Melted back exactly to the older pack, 0.375 - 0.125 = 0.25 = Wtgt: the fresh snow is
      // not yet gone, so it goes on melting back; Weq = 1 - 0.75 * (0.5 - 0.25)/(0.5 - 0.25) =
      // 0.25, and the curve at 0.25 gives 1.2 * 0.25.
      {"fresh snow down to the older pack",
       {.baw = 0.375f,
        .afrac = 1,
        .wmax = 1,
        .meltflag = 0,
        .wtgt = 0.25f,
        .wtgtmax = 0.5f,
        .aftgt = 0.8f},
       -0.125f,
       0.25f,
       0.3f,
       0},
  };
  for (const Case& k : cases) {
    auto [s, f, c] = update(k.s, {.dW = k.dW});
    EXPECT_NEAR(s.baw, k.baw, 1e-6f) << k.what;
    EXPECT_NEAR(f.afracnew, k.afracnew, 1e-5f) << k.what;
    EXPECT_EQ(s.meltflag, k.meltflag) << k.what;
  }
}

TEST(BasinUpdate, LossLargerThanTheStoreShrinksOutflowAndSublimation) {
  // BAW 0.01 on half the basin; the core's step on the snow: dW = cump - cume - cummr.
  // The store and the precipitation on the snow supply s of the losses:
  //   s = (BAW + Afrac cump)/(Afrac (cume + cummr)), which closes the basin's books:
  //   -BAW = cump - BaSwin - BaSub.
  struct Case {
    const char* what;
    real cump, cume, cummr, s;
  };
  const Case cases[] = {
      // dW = -0.04: BAW 0.01 - 0.02 = -0.01; s = 0.01/(0.5 * 0.04) = 0.5.
      {"dry", 0, 0.01f, 0.03f, 0.5f},
      // dW = 0.004 - 0.04 = -0.036: BAW -0.008; s = (0.01 + 0.002)/(0.5 * 0.04) = 0.6.
      // (Scaling by the net change, 1 - (-0.008)/(0.5 * -0.036) = 0.556, would lose
      // 0.008 * 0.004/0.036 = 8.9e-4 m of the rain.)
      {"rain on the last snow", 0.004f, 0.01f, 0.03f, 0.6f},
  };
  for (const Case& k : cases) {
    const real dW = k.cump - k.cume - k.cummr;
    auto [s, f, c] = update({.baw = 0.01f, .afrac = 0.5f, .wmax = 0.2f, .meltflag = 1},
                            {.dW = dW, .cump = k.cump, .cume = k.cume, .cummr = k.cummr, .u = 5});
    EXPECT_EQ(s.baw, 0) << k.what;
    EXPECT_NEAR(c.cummr, k.s * k.cummr, 1e-8f) << k.what;
    EXPECT_NEAR(c.cume, k.s * k.cume, 1e-8f) << k.what;
    EXPECT_EQ(c.u, 0) << k.what;  // liquid water leaves with the store
    EXPECT_NEAR(f.baswin, 0.5f * k.s * k.cummr + 0.5f * k.cump, 1e-8f) << k.what;
    EXPECT_NEAR(f.basub, 0.5f * k.s * k.cume, 1e-8f) << k.what;
    EXPECT_NEAR(k.cump - f.baswin - f.basub, -0.01f, 1e-8f) << k.what;
    EXPECT_EQ(f.afracnew, 0) << k.what;
  }

  // A cold content is kept.
  auto [s2, f2, c2] = update({.baw = 0.01f, .afrac = 0.5f, .wmax = 0.2f, .meltflag = 1},
                             {.dW = -0.04f, .cume = 0.01f, .cummr = 0.03f, .u = -3});
  EXPECT_EQ(c2.u, -3);
}

}  // namespace
