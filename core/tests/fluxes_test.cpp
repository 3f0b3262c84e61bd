#include "fluxes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.hpp"
#include "recording_sink.hpp"
#include "vapour.hpp"

TEST(Qpf, RainAndSnowArriveAtTheirTemperatures) {
  struct Case {
    const char* what;
    double Prain, Ta, Psnow, want;
  };
  const Case cases[] = {
      // rain at 0 C carries its latent heat: 0.001 * 1000 * 333.5; snow at -5 C
      {"cold air", 0.001, -5, 0.002, 333.5 - 20.9},
      {"0 C counts as cold", 0.001, 0, 0.002, 333.5},
      // rain at 3 C: 0.001 * 1000 * (333.5 + 4.18 * 3); snow at 0 C
      {"warm air", 0.001, 3, 0.002, 346.04},
      // just above 0 C the air is warm: rain at 0.5 C, 0.002 * 1000 *
      // (333.5 + 4.18 * 0.5), snow at 0 C (as cold air, 667 + 1.045)
      {"half a degree is warm", 0.002, 0.5, 0.001, 671.18},
      {"no precipitation", 0, -5, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(QPF(c.Prain, c.Ta, 0, c.Psnow, 1000, 333.5, 4.18, 2.09), c.want, 1e-3) << c.what;
}

// Calm air with fstab = 0 leaves the neutral conductance of 10 m/hr; air at
// 0 C and 1000 hPa has rhoa = 100000 / (273.15 * 287) = 1.275607 kg/m3.
TEST(Turbflux, SensibleAndLatentHeatAtTheSurface) {
  double Qh = 0, Qe = 0, E = 0;
  // Qh = 5 * 1.275607 * 1.005 * 10; es = SVPI(-5) = 401.4621 Pa,
  // Qe = 0.622 * 2834 / (287 * 273.15) * 10 * (500 - 401.4621)
  TURBFLUX(100000, 287, 0, 273.15, -5, 2, 9.81, 1.005, 10, 0, 500, 1000, 2834, Qh, Qe, E, 0);
  EXPECT_NEAR(Qh, 64.09925, 2e-4);
  EXPECT_NEAR(Qe, 22.15697, 2e-4);
  EXPECT_NEAR(E, -7.818267e-6, 1e-10);  // condensation
  // Vapour pressure of the air equal to that over ice at the surface: no latent heat,
  // even above 0 C, where the surface still counts as ice.
  TURBFLUX(100000, 287, 0, 273.15, 2, 2, 9.81, 1.005, 10, 0, SVPI(2), 1000, 2834, Qh, Qe, E, 0);
  EXPECT_EQ(Qe, 0);
  EXPECT_EQ(E, 0);
}

// porevol = 1000/450 - 1000/917 = 1.131710; W = 1 m holds 333500 kJ/m2 of fusion.
TEST(Fmelt, OutflowFromLiquidBeyondHoldingCapacity) {
  struct Case {
    const char* what;
    double U, W, lc, Prain, want;
  };
  const double porevol = 1000.0 / 450 - 1000.0 / 917;
  const Case cases[] = {
      {"cold snow", -1, 1, 0.05, 0.003, 0},
      {"bare ground passes the rain", 10, 0, 0.05, 0.003, 0.003},
      {"bare ground without rain", 10, 0, 0.05, 0, 0},
      {"no liquid water", 0, 1, 0.05, 0, 0},
      // uu = 0.5: liquid-to-solid ratio 1, exactly the capacity: no outflow
      {"ratio equal to capacity", 166750, 1, 1, 0, 0},
      // S = (1 / porevol - 0.05 / porevol) / (1 - 0.05 / porevol) = 0.878239;
      // Mr = 20 S^3
      {"half liquid", 166750, 1, 0.05, 0, 13.54780},
      // uu capped at 0.99: S = (99 / porevol - 0.05 / porevol) / (1 - 0.05 / porevol)
      {"all liquid, capped", 2 * 333500.0, 1, 0.05, 0, 20 * 91.47556 * 91.47556 * 91.47556},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    const double Mr = FMELT(c.U, 1000, c.W, 333.5, c.lc, porevol, 20, c.Prain, sink);
    EXPECT_NEAR(Mr, c.want, 1e-5 * c.want + 1e-9) << c.what;
    EXPECT_TRUE(sink.lines.empty()) << c.what;
  }
}

TEST(Fmelt, NegativeOutflowStopsTheRun) {
  RecordingSink sink;
  const double porevol = 1000.0 / 450 - 1000.0 / 917;
  EXPECT_THROW(FMELT(166750, 1000, 1, 333.5, 0.05, porevol, -1, 0, sink), PhysicsStop);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "FMELT is NEGATIVE!");
}

// ksnow = 1, hf lc rho = 333.5 * 22.5 = 7503.75 kJ/m3, dt = 1 h unless noted;
// k qc0 dt / (hf lc rho) = -100 / 7503.75 = -0.0133267.
TEST(Refdep, RootOfTheRefreezingQuadratic) {
  struct Case {
    const char* what;
    double qc0, qc1, lcrho, dt, rd, want;
  };
  const Case cases[] = {
      // D = 1 + 20 * 0.0133267, x = (sqrt(D) - 1) / 10
      {"from the surface", -100, 10, 22.5, 1, 0, 0.01254037},
      {"two hours", -100, 10, 22.5, 2, 0, 0.02381707},
      // D = 1 + 20 * (5 * 0.01^2 + 0.01 + 0.0133267)
      {"deepening an existing layer", -100, 10, 22.5, 1, 0.01, 0.02151269},
      {"input falling with temperature", -100, -10, 22.5, 1, 0, 0.01435734},
      {"no real root", -100, -100, 22.5, 1, 0, 0},
      {"surface gaining energy at 0 C", 50, 10, 22.5, 1, 0.01, 0},
      {"no slope", -100, 0, 22.5, 1, 0.01, 0},
      // no liquid water, no refreezing front (instead of an infinite depth)
      {"snow holding no water", -100, 10, 0, 1, 0.01, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(REFDEP(1, c.qc0, c.qc1, 333.5, c.lcrho, c.dt, c.rd), c.want, 2e-7) << c.what;
}

TEST(Grad, LineThroughTwoPoints) {
  double a = -1, b = -1;
  GRAD(5, 7, 0, -0.01, a, b);  // q = 5 - b t, rising 2 per 0.01 K towards lower t
  EXPECT_NEAR(a, 5, 1e-5);
  EXPECT_NEAR(b, 200, 1e-3);
  a = -1, b = -1;
  GRAD(5, 7, 1, 1, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

// A clear, cold night over isothermal wet snow: the surface loses energy at
// 0 C, so a refrozen layer grows, unless one of the conditions fails.
TEST(Qfm, RefreezingDepthOnlyOnWetSnowWithoutPrecipitation) {
  const Snowpack pack;
  const double DES = std::sqrt(2 * (1.0 / (450 * 2.09)) / 0.261799);  // ddfac = 1
  struct Case {
    const char* what;
    double U, W, Prain, Psnow, totRefDep;
    bool grows;
  };
  const Case cases[] = {
      {"wet snow, dry night", 5000, 0.3, 0, 0, 0, true},
      {"refreezing so far just the damping depth", 5000, 0.3, 0, 0, DES, true},
      {"refreezing so far beyond the damping depth", 5000, 0.3, 0, 0, 1.001 * DES, false},
      {"rain", 5000, 0.3, 1e-4, 0, 0, false},
      {"snowfall", 5000, 0.3, 0, 1e-4, 0, false},
      {"no liquid water", 0, 0.3, 0, 0, 0, false},
      {"cold snow", -500, 0.3, 0, 0, 0, false},
      {"no snow", 5000, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    StepInputs in = pack.step();
    in.Ta = -10;
    in.Qsi = 0;
    in.Qli = 550;
    in.Prain = c.Prain;
    in.Psnow = c.Psnow;
    in.totRefDep = c.totRefDep;
    RecordingSink sink;
    double refDep = 0.01;
    QFM(c.U, c.W, in, step_constants(in), steady_context(), refDep, sink);
    if (c.grows)
      EXPECT_GT(refDep, 0.01) << c.what;
    else
      EXPECT_EQ(refDep, 0) << c.what;
  }
}

TEST(Qfm, MeasuredNetRadiationReplacesShortAndLongwave) {
  const Snowpack pack;
  StepInputs in = pack.step();
  in.iradfl = 1;
  in.Qnetob = 123.5;
  RecordingSink sink;
  double refDep = 0;
  const Fluxes f = QFM(-1000, 0.2, in, step_constants(in), steady_context(), refDep, sink);
  EXPECT_EQ(f.Qnet, 123.5);
  // cold snow: no outflow, and the surface stays below 0 C
  EXPECT_LT(f.Ts, 0);
  EXPECT_EQ(f.Mr, 0);
  EXPECT_EQ(f.Smelt, 0);
}

TEST(Qfm, RainOnBareGroundLeavesAtOnce) {
  const Snowpack pack;
  StepInputs in = pack.step();
  in.Ta = 4;
  in.Prain = 0.002;
  RecordingSink sink;
  double refDep = 0;
  const Fluxes f = QFM(500, 0, in, step_constants(in), steady_context(), refDep, sink);
  EXPECT_EQ(f.Mr, 0.002);
  EXPECT_NEAR(f.FM, -f.E, 1e-9);
  // the rain's heat counts in the energy balance: Qp = 0.002 * 1000 * (333.5 + 4.18 * 4)
  const double Qp = 700.44;
  EXPECT_NEAR(f.Q, Qp + f.Qnet + f.Qh + f.Qe - f.Qm, 1e-2);
}
