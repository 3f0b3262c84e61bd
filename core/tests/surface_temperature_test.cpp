#include "surface_temperature.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.hpp"
#include "recording_sink.hpp"
#include "vapour.hpp"

// Damping depths of the fixture (ksnow 1, rho 450, kground 4, rhog 1700,
// cg 2.09, wlow 0.0654, ddfac 1):
//   snow, daily:   DES = sqrt(2 (1 / (450 * 2.09)) / 0.261799) = 0.0901263 m, 1 / DES = 11.09554
//   ground, daily: d2 = sqrt(2 (4 / (1700 * 2.09)) / 0.261799) = 0.0927392 m, 4 / d2 = 43.13170
//   ground, slow:  DE2 = sqrt(2 (4 / (1700 * 2.09)) / 0.0654) = 0.185549 m, 1 / DE2 = 5.389413
// W = 0.1 m is 0.2222 m of snow, deeper than all of them.

TEST(Lane, ConductivityOfSnowOverGround) {
  // Damping depths d1 = 1 m in the snow (k1 = 1) and d2 = 2 m in the ground
  // (k2 = 4), as for diffusivities 1 and 4 m2/hr and w = 2 rad/hr.
  struct Case {
    const char* what;
    double zs, r, wantK, wantZE;
  };
  const Case cases[] = {
      {"no snow: ground only", 0, 2, 4, 4},
      // one damping depth of snow, one of ground: R = 1/1 + 2/4, ZE = 1 + 2
      {"snow over ground", 1, 2, 2, 3},
      {"deep snow: snow only", 5, 2, 1, 2},
      {"no active layer", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double ZE = -1;
    EXPECT_NEAR(LANE(1, 4, c.zs, 1, 2, c.r, ZE), c.wantK, 1e-6) << c.what;
    EXPECT_NEAR(ZE, c.wantZE, 1e-6) << c.what;
  }
}

namespace {

// A surface whose energy input is the measured net radiation alone: calm air
// with full stability correction takes out the turbulent terms.
SurfaceInput radiation_only(double Qnetob, double Ta = -5) {
  SurfaceInput s{};
  s.iradfl = 1;
  s.Qnetob = Qnetob;
  s.Tak = Ta + 273.15;
  s.rhoa = 1;
  s.ea = 300;
  s.kneutral = 10;
  s.Ws = 0;
  s.fstab = 1;
  s.z = 2;
  s.apr = 74000;
  s.es = 0.99;
  return s;
}

}  // namespace

TEST(Qcest, SurfaceEnergyInputWithoutConduction) {
  SurfaceInput s = radiation_only(0);
  s.iradfl = 0;
  s.Qp = 10;
  s.Qsn = 100;
  s.Qli = 800;
  s.es = 1;
  // 910 - sigma 273.15^4 = 910 - 1154.942
  EXPECT_NEAR(QCEST(273.15, s), -244.9419, 2e-3);
  s.iradfl = 1;
  s.Qnetob = 50;
  EXPECT_NEAR(QCEST(273.15, s), 60, 1e-4);  // no emission term with measured net radiation
  EXPECT_NEAR(QCEST(250, s), 60, 1e-4);

  // Neutral air of density 1 at K = 10 m/hr: 2 K warmer air gives 2 * 1.005 * 10,
  // 100 Pa more vapour than over water at 0 C gives 100 * 2834 * 0.622 * 10 / 1e5.
  SurfaceInput t = radiation_only(0, 2);
  t.fstab = 0;
  t.ea = SVP(0);
  EXPECT_NEAR(QCEST(273.15, t), 20.1, 1e-3);
  t.Tak = 273.15;
  t.apr = 100000;
  t.ea = SVP(0) + 100;
  EXPECT_NEAR(QCEST(273.15, t), 17.62748, 1e-3);
}

// With the input from radiation zero and no turbulence, the residual is minus
// the conducted heat; the average snow temperature is 268.15 K.
TEST(Surfeb, ConductedHeatByMethod) {
  const Snowpack pack;
  const double DES = std::sqrt(2 * (1.0 / (450 * 2.09)) / 0.261799);
  struct Case {
    const char* what;
    int32_t condmethod;
    double W, U, refDep, Ts;
    StepContext ctx;
    double want;
  };
  const StepContext steady = steady_context();
  const Case cases[] = {
      // rho cs kappa1 (Ts - TaveK) = 450 * 2.09 * 0.01 * (263.15 - 268.15)
      {"1: fixed surface layer", 1, 0.1, -100, 0, 263.15, steady, 47.025},
      {"1: ignores the snow depth", 1, 0.01, -100, 0, 263.15, steady, 47.025},
      {"2: deep snow", 2, 0.1, -100, 0, 263.15, steady, 5 * 11.09554},
      {"2: bare ground, through ground only", 2, 0, -100, 0, 263.15, steady, 5 * 43.13170},
      // 0.04444 m of snow: b = 0.493135 of the damping depth in snow, the rest
      // in ground: R = 0.04444 / 1 + 0.506865 * 0.0927392 / 4, conductance 1 / R
      {"2: shallow snow", 2, 0.02, -100, 0, 263.15, steady, 5 * 17.79486},
      // 11.09554 * (270 - 268.15) + 11.09554 * (270 - 271) / 0.261799
      {"3: force-restore", 3, 0.1, -100, 0, 270, {271, 268, 268, 268}, 21.85508},
      // -(11.09554 (270 - 271) + 5.389413 (271 - 270))
      {"4: two waves", 0, 0.1, -100, 0, 270, {270, 268, 271, 270}, 5.706125},
      {"4: refrozen layer needs wet snow", 0, 0.1, -100, DES, 270, {270, 268, 271, 270}, 5.706125},
      // conduction through the refrozen layer: ksnow (Ts - tk) / refDep
      {"4: refrozen layer of the damping depth", 0, 0.1, 100, DES, 272.15, steady, 11.09554},
      {"4: refrozen layer thinner", 0, 0.1, 100, DES / 2, 272.15, steady, 2 * 11.09554},
      {"4: deeper than the damping depth",
       0,
       0.1,
       100,
       1.001 * DES,
       270,
       {270, 268, 271, 270},
       5.706125},
  };
  const SurfaceInput s = radiation_only(0);
  for (const auto& c : cases) {
    const Conduction cond =
        conduction_terms(c.W, c.U, c.refDep, 268.15, 0.01, damping_depths(pack.param), pack.param,
                         c.condmethod, 1, c.ctx);
    EXPECT_NEAR(SURFEB(c.Ts, s, cond, c.ctx), c.want, 2e-5 * std::fabs(c.want)) << c.what;
  }
}

// SRFTMP for a state of average temperature Tave (C) without a refrozen layer.
double solve(const SurfaceInput& s, double Tave, double kappa1, double W, double U,
             const StepInputs& in, const StepContext& ctx, CoreSink& sink, double& Smelt) {
  const Conduction c = conduction_terms(W, U, 0, Tave + 273.15, kappa1, damping_depths(in.param),
                                        in.param, in.condmethod, in.dt, ctx);
  return SRFTMP(s, c, W, in, ctx, sink, Smelt);
}

// Residuals linear in Ts: the solution is where the net radiation equals the
// conducted heat.
TEST(Srftmp, SolvesTheBalanceForEachMethod) {
  const Snowpack pack;
  struct Case {
    const char* what;
    int32_t condmethod;
    double W, U, Tave, kappa1, Qnetob, Qp;
    StepContext ctx;
    double wantTs, wantSmelt;
  };
  const StepContext steady = steady_context();
  const Case cases[] = {
      // Ts = TaveK + 47.025 / 9.405
      {"1", 1, 0.1, -100, -10, 0.01, 47.025, 0, steady, -5, 0},
      {"2", 2, 0.1, -100, -10, 0, -5 * 11.09554, 0, steady, -15, 0},
      // Ts = (263.15 + 268.15 / 0.261799) / (1 + 1 / 0.261799)
      {"3", 3, 0.1, -100, -10, 0, 0, 0, {268.15, 263.15, 263.15, 263.15}, -6.037404, 0},
      // Ts = (268.15 / 0.261799 + 266.15) / (1 / 0.261799 + 1)
      {"other", 0, 0.1, -100, -10, 0, 0, 0, {268.15, 263.15, 266.15, 266.15}, -5.414961, 0},
      {"rain heat warms a snow surface", 2, 0.1, -100, -10, 0, -5 * 11.09554, 5 * 11.09554, steady,
       -10, 0},
      // the balance closes at 5 C: snow holds the surface at 0 C, the surplus melts
      {"melting snow", 2, 0.1, 100, 0, 0, 5 * 11.09554, 0, steady, 0, 5 * 11.09554},
      // bare ground: 55.47769 / 43.13170 above 0 C
      {"bare ground warms", 2, 0, 100, 0, 0, 5 * 11.09554, 0, steady, 1.286239, 0},
      {"rain heat does not warm bare ground", 2, 0, 100, 0, 0, 5 * 11.09554, 100, steady, 1.286239,
       0},
  };
  for (const auto& c : cases) {
    SurfaceInput s = radiation_only(c.Qnetob);
    s.Qp = c.Qp;
    const StepInputs in = pack.step(c.condmethod);
    RecordingSink sink;
    double Smelt = -1;
    const double Ts = solve(s, c.Tave, c.kappa1, c.W, c.U, in, c.ctx, sink, Smelt);
    EXPECT_NEAR(Ts, c.wantTs, 1e-3) << c.what;
    EXPECT_NEAR(Smelt, c.wantSmelt, 1e-3) << c.what;
    EXPECT_TRUE(sink.lines.empty()) << c.what;
  }
}

// The balance closes 60 K below the air: the secant step lands below
// Tak - 50, the normal bracket holds no root, the large one does. Twelve
// halvings of [-150, 100] around a root at -60 end at the midpoint -59.973145
// (relative to Tak = 273.15 K).
TEST(Srftmp, LargeBracketWhenTheNormalOneHoldsNoRoot) {
  const Snowpack pack;
  const StepInputs in = pack.step(2);
  const SurfaceInput s = radiation_only(-50 * 11.09554, 0);
  RecordingSink sink;
  double Smelt = -1;
  const double Ts = solve(s, -10, 0, 0.1, -100, in, steady_context(), sink, Smelt);
  EXPECT_NEAR(Ts, -59.973145, 2e-4);
  EXPECT_EQ(Smelt, 0);
  ASSERT_EQ(sink.lines.size(), 9u);
  EXPECT_EQ(sink.lines[0], "Bisection surface temperature solution with large range");
  EXPECT_EQ(sink.lines[1], "Date: 2026 3 14");
  EXPECT_EQ(sink.lines[2], "Time: 13.5");
  EXPECT_EQ(sink.lines[3], "Model element: 2");
  EXPECT_EQ(sink.lines[4], "This is not a critical problem unless it happens frequently");
  EXPECT_EQ(sink.lines[5], "and solution below appears incorrect");
  const std::string prefix = "Surface temperature: ";
  ASSERT_EQ(sink.lines[6].rfind(prefix, 0), 0u);
  ASSERT_EQ(sink.lines[6].substr(sink.lines[6].size() - 2), " K");
  EXPECT_NEAR(std::stof(sink.lines[6].substr(prefix.size())), 213.17685, 2e-4);
  // residual at the last midpoint: -11.09554 * 0.026855
  ASSERT_EQ(sink.lines[7].rfind("Energy closure: ", 0), 0u);
  EXPECT_NEAR(std::stof(sink.lines[7].substr(16)), -0.29798, 2e-3);
  EXPECT_EQ(sink.lines[8], "Iterations: 12");
}

// Net radiation that no conduction answers: the residual is 100 everywhere.
TEST(Srftmp, NoRootAssumesTheMeltingPoint) {
  const Snowpack pack;
  const StepInputs in = pack.step(1);
  const SurfaceInput s = radiation_only(100);
  RecordingSink sink;
  double Smelt = -1;
  const double Ts = solve(s, -10, 0, 0.1, -100, in, steady_context(), sink, Smelt);
  EXPECT_EQ(Ts, 0);
  EXPECT_EQ(Smelt, 0);
  const std::vector<std::string> want{
      "Bisection surface temperature solution failed with large range", "Date: 2026 3 14",
      "Time: 13.5", "Model element: 2", "A surface temperature of 273 K assumed"};
  EXPECT_EQ(sink.lines, want);
}

// Air far beyond any weather (a forcing value gone wrong): the bracket's ends
// round to the same double and the residual is not a number. The solution
// takes no halving and stays a number instead of casting log(0) to a count.
TEST(Srftmp, CollapsedBracketTakesNoHalving) {
  const Snowpack pack;
  const StepInputs in = pack.step(1);
  const SurfaceInput s = radiation_only(-100, 5e9);
  RecordingSink sink;
  double Smelt = -1;
  const double Ts = solve(s, -10, 0, 0, -100, in, steady_context(), sink, Smelt);
  EXPECT_TRUE(std::isfinite(Ts)) << Ts;
  for (const std::string& line : sink.lines) EXPECT_NE(line, "Iterations: -2147483648");
}
