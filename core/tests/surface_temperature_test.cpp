#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.hpp"
#include "recording_sink.hpp"
#include "surface_temperature.hpp"
#include "vapour.hpp"

// Damping depths of the fixture (ksnow 1, rho 450, kground 4, rhog 1700,
// cg 2.09, wlow 0.0654, ddfac 1):
//   snow, daily:   DES = sqrt(2 (1 / (450 * 2.09)) / 0.261799) = 0.0901263 m, 1 / DES = 11.09554
//   ground, daily: d2 = sqrt(2 (4 / (1700 * 2.09)) / 0.261799) = 0.0927392 m, 4 / d2 = 43.13170
//   ground, slow:  DE2 = sqrt(2 (4 / (1700 * 2.09)) / 0.0654) = 0.185549 m, 1 / DE2 = 5.389413
// W = 0.1 m is 0.2222 m of snow, deeper than all of them.

TEST(Lane, ConductivityOfSnowOverGround) {
  // alpha1 = 1, alpha2 = 4 and w = 2 make the damping depths d1 = 1, d2 = 2.
  struct Case {
    const char* what;
    float zs, r, wantK, wantZE;
  };
  const Case cases[] = {
      {"no snow: ground only", 0, 2, 4, 4},
      // one damping depth of snow, one of ground: R = 1/1 + 2/4, ZE = 1 + 2
      {"snow over ground", 1, 2, 2, 3},
      {"deep snow: snow only", 5, 2, 1, 2},
      {"no active layer", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    float ZE = -1;
    EXPECT_NEAR(LANE(1, 4, c.zs, 1, 1, 1, 1, c.r, ZE, 2), c.wantK, 1e-6f) << c.what;
    EXPECT_NEAR(ZE, c.wantZE, 1e-6f) << c.what;
  }
}

namespace {

// A surface whose energy input is the measured net radiation alone: calm air
// with full stability correction takes out the turbulent terms.
SurfaceInput radiation_only(float Qnetob, float Ta = -5) {
  SurfaceInput s{};
  s.iradfl = 1;
  s.Qnetob = Qnetob;
  s.Tak = Ta + 273.15f;
  s.rhoa = 1;
  s.ea = 300;
  s.kneutral = 10;
  s.Ws = 0;
  s.fstab = 1;
  s.z = 2;
  s.apr = 74000;
  s.es = 0.99f;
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
  EXPECT_NEAR(QCEST(273.15f, s), -244.9419f, 2e-3f);
  s.iradfl = 1;
  s.Qnetob = 50;
  EXPECT_NEAR(QCEST(273.15f, s), 60, 1e-4f);  // no emission term with measured net radiation
  EXPECT_NEAR(QCEST(250, s), 60, 1e-4f);

  // Neutral air of density 1 at K = 10 m/hr: 2 K warmer air gives 2 * 1.005 * 10,
  // 100 Pa more vapour than over water at 0 C gives 100 * 2834 * 0.622 * 10 / 1e5.
  SurfaceInput t = radiation_only(0, 2);
  t.fstab = 0;
  t.ea = SVP(0);
  EXPECT_NEAR(QCEST(273.15f, t), 20.1f, 1e-3f);
  t.Tak = 273.15f;
  t.apr = 100000;
  t.ea = SVP(0) + 100;
  EXPECT_NEAR(QCEST(273.15f, t), 17.62748f, 1e-3f);
}

// With the input from radiation zero and no turbulence, the residual is minus
// the conducted heat; the average snow temperature is 268.15 K.
TEST(Surfeb, ConductedHeatByMethod) {
  const Snowpack pack;
  const float DES = std::sqrt(2 * (1.0f / (450 * 2.09f)) / 0.261799f);
  struct Case {
    const char* what;
    int32_t condmethod;
    float W, U, refDep, Ts;
    StepContext ctx;
    float want;
  };
  const StepContext steady = steady_context();
  const Case cases[] = {
      // rho cs kappa1 (Ts - TaveK) = 450 * 2.09 * 0.01 * (263.15 - 268.15)
      {"1: fixed surface layer", 1, 0.1f, -100, 0, 263.15f, steady, 47.025f},
      {"1: ignores the snow depth", 1, 0.01f, -100, 0, 263.15f, steady, 47.025f},
      {"2: deep snow", 2, 0.1f, -100, 0, 263.15f, steady, 5 * 11.09554f},
      {"2: bare ground, through ground only", 2, 0, -100, 0, 263.15f, steady, 5 * 43.13170f},
      // 0.04444 m of snow: b = 0.493135 of the damping depth in snow, the rest
      // in ground: R = 0.04444 / 1 + 0.506865 * 0.0927392 / 4, conductance 1 / R
      {"2: shallow snow", 2, 0.02f, -100, 0, 263.15f, steady, 5 * 17.79486f},
      // 11.09554 * (270 - 268.15) + 11.09554 * (270 - 271) / 0.261799
      {"3: force-restore", 3, 0.1f, -100, 0, 270, {271, 268, 268, 268}, 21.85508f},
      // -(11.09554 (270 - 271) + 5.389413 (271 - 270))
      {"4: two waves", 0, 0.1f, -100, 0, 270, {270, 268, 271, 270}, 5.706125f},
      {"4: refrozen layer needs wet snow", 0, 0.1f, -100, DES, 270, {270, 268, 271, 270},
       5.706125f},
      // conduction through the refrozen layer: ksnow (Ts - tk) / refDep
      {"4: refrozen layer of the damping depth", 0, 0.1f, 100, DES, 272.15f, steady, 11.09554f},
      {"4: refrozen layer thinner", 0, 0.1f, 100, DES / 2, 272.15f, steady, 2 * 11.09554f},
      {"4: deeper than the damping depth", 0, 0.1f, 100, 1.001f * DES, 270, {270, 268, 271, 270},
       5.706125f},
  };
  const SurfaceInput s = radiation_only(0);
  for (const auto& c : cases) {
    const Conduction cond =
        conduction_terms(c.W, c.U, c.refDep, 268.15f, 0.01f, damping_depths(pack.param),
                         pack.param, c.condmethod, 1, c.ctx);
    EXPECT_NEAR(SURFEB(c.Ts, s, cond, c.ctx), c.want, 2e-5f * std::fabs(c.want)) << c.what;
  }
}

// SRFTMP for a state of average temperature Tave (C) without a refrozen layer.
float solve(const SurfaceInput& s, float Tave, float kappa1, float W, float U,
            const StepInputs& in, const StepContext& ctx, CoreSink& sink, float& Smelt) {
  const Conduction c = conduction_terms(W, U, 0, Tave + 273.15f, kappa1, damping_depths(in.param),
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
    float W, U, Tave, kappa1, Qnetob, Qp;
    StepContext ctx;
    float wantTs, wantSmelt;
  };
  const StepContext steady = steady_context();
  const Case cases[] = {
      // Ts = TaveK + 47.025 / 9.405
      {"1", 1, 0.1f, -100, -10, 0.01f, 47.025f, 0, steady, -5, 0},
      {"2", 2, 0.1f, -100, -10, 0, -5 * 11.09554f, 0, steady, -15, 0},
      // Ts = (263.15 + 268.15 / 0.261799) / (1 + 1 / 0.261799)
      {"3", 3, 0.1f, -100, -10, 0, 0, 0, {268.15f, 263.15f, 263.15f, 263.15f}, -6.037404f, 0},
      // Ts = (268.15 / 0.261799 + 266.15) / (1 / 0.261799 + 1)
      {"other", 0, 0.1f, -100, -10, 0, 0, 0, {268.15f, 263.15f, 266.15f, 266.15f}, -5.414961f, 0},
      {"rain heat warms a snow surface", 2, 0.1f, -100, -10, 0, -5 * 11.09554f, 5 * 11.09554f,
       steady, -10, 0},
      // the balance closes at 5 C: snow holds the surface at 0 C, the surplus melts
      {"melting snow", 2, 0.1f, 100, 0, 0, 5 * 11.09554f, 0, steady, 0, 5 * 11.09554f},
      // bare ground: 55.47769 / 43.13170 above 0 C
      {"bare ground warms", 2, 0, 100, 0, 0, 5 * 11.09554f, 0, steady, 1.286239f, 0},
      {"rain heat does not warm bare ground", 2, 0, 100, 0, 0, 5 * 11.09554f, 100, steady,
       1.286239f, 0},
  };
  for (const auto& c : cases) {
    SurfaceInput s = radiation_only(c.Qnetob);
    s.Qp = c.Qp;
    const StepInputs in = pack.step(c.condmethod);
    RecordingSink sink;
    float Smelt = -1;
    const float Ts = solve(s, c.Tave, c.kappa1, c.W, c.U, in, c.ctx, sink, Smelt);
    EXPECT_NEAR(Ts, c.wantTs, 1e-3f) << c.what;
    EXPECT_NEAR(Smelt, c.wantSmelt, 1e-3f) << c.what;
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
  const SurfaceInput s = radiation_only(-50 * 11.09554f, 0);
  RecordingSink sink;
  float Smelt = -1;
  const float Ts = solve(s, -10, 0, 0.1f, -100, in, steady_context(), sink, Smelt);
  EXPECT_NEAR(Ts, -59.973145f, 2e-4f);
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
  EXPECT_NEAR(std::stof(sink.lines[6].substr(prefix.size())), 213.17685f, 2e-4f);
  // residual at the last midpoint: -11.09554 * 0.026855
  ASSERT_EQ(sink.lines[7].rfind("Energy closure: ", 0), 0u);
  EXPECT_NEAR(std::stof(sink.lines[7].substr(16)), -0.29798f, 2e-3f);
  EXPECT_EQ(sink.lines[8], "Iterations: 12");
}

// Net radiation that no conduction answers: the residual is 100 everywhere.
TEST(Srftmp, NoRootAssumesTheMeltingPoint) {
  const Snowpack pack;
  const StepInputs in = pack.step(1);
  const SurfaceInput s = radiation_only(100);
  RecordingSink sink;
  float Smelt = -1;
  const float Ts = solve(s, -10, 0, 0.1f, -100, in, steady_context(), sink, Smelt);
  EXPECT_EQ(Ts, 0);
  EXPECT_EQ(Smelt, 0);
  const std::vector<std::string> want{
      "Bisection surface temperature solution failed with large range", "Date: 2026 3 14",
      "Time: 13.5", "Model element: 2", "A surface temperature of 273 K assumed"};
  EXPECT_EQ(sink.lines, want);
}

// Air far beyond any weather (a forcing value gone wrong): the bracket's ends
// round to the same float and the residual is not a number. The solution
// takes no halving and stays a number instead of casting log(0) to a count.
TEST(Srftmp, CollapsedBracketTakesNoHalving) {
  const Snowpack pack;
  const StepInputs in = pack.step(1);
  const SurfaceInput s = radiation_only(-100, 5e9f);
  RecordingSink sink;
  float Smelt = -1;
  const float Ts = solve(s, -10, 0, 0, -100, in, steady_context(), sink, Smelt);
  EXPECT_TRUE(std::isfinite(Ts)) << Ts;
  for (const std::string& line : sink.lines) EXPECT_NE(line, "Iterations: -2147483648");
}
