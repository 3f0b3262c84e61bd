#include "snowtov2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "daily_ave.hpp"
#include "fixture.hpp"
#include "recording_sink.hpp"

TEST(DailyAve, MeanOfTheValuesAboveTheThreshold) {
  struct Case {
    const char* what;
    std::vector<real> values;
    int32_t n;
    real want;
  };
  const Case cases[] = {
      {"empty slots ignored", {-9999, -9999, 3}, 3, 3},
      {"the threshold itself is ignored", {-100, 2}, 2, 2},
      {"nothing yet", {-9999, -9999, -9999}, 3, 0},
      {"full day", {1, 2, 6}, 3, 3},
      {"only the first n", {1, 2, 6}, 2, 1.5},
  };
  for (const auto& c : cases) EXPECT_EQ(DAILY_AVE(c.values, c.n, -100), c.want) << c.what;
}

namespace {

// Indices of the detailed record.
enum DetailIndex : int {
  D_U,
  D_W,
  D_TAUSN,
  D_PRAIN,
  D_PSNOW,
  D_A,
  D_QH,
  D_QE,
  D_E,
  D_MR,
  D_QM,
  D_Q,
  D_FM,
  D_TAVE,
  D_TS,
  D_CUMP,
  D_CUME,
  D_CUMMR,
  D_QNET,
  D_SMELT,
  D_REFDEP,
  D_TOTREFDEP
};

// One point's arrays, as a model program holds them through a run.
struct Point {
  Snowpack pack;
  std::array<real, NSTATE> statev{};
  std::array<int32_t, NFLAG> iflag{0, 1, 17, 1, 2};
  std::vector<real> tsprevday = std::vector<real>(24, -9999);
  std::vector<real> taveprevday = std::vector<real>(24, -9999);
  RunTotal cump, cume, cummr;
  std::array<real, NOUT> outv{};
  RecordingSink sink;

  Point(real U, real W) {
    statev[UB] = U;
    statev[SWE] = W;
    tsprevday.back() = -5;
    taveprevday.back() = -5;
  }
  void step(std::span<const real> forcing, real dt = 1) {
    const auto nt = static_cast<int32_t>(forcing.size() / NFORCING);
    SNOWTOV2(dt, nt, forcing, pack.sitev, statev, tsprevday, taveprevday, 24, pack.param, iflag,
             cump, cume, cummr, outv, pack.mtime, sink);
  }
  const std::vector<real>& last() const { return sink.records.back().values; }
};

std::array<real, NFORCING> hour(real Ta, real P, real Qsi, real Qli, real Ws = 2, real RH = 0.7,
                                real coszen = 0.5) {
  return {Ta, P, Ws, RH, Qsi, Qli, coszen};
}

// Five days in early spring: a snowstorm, a clear cold day, rain on snow,
// then two warm sunny days that melt the pack out.
std::vector<real> spring_days() {
  const real Tbase[] = {-8, -6, 1, 5, 9};
  std::vector<real> forcing;
  for (int h = 0; h < 5 * 24; ++h) {
    const int day = h / 24, hr = h % 24;
    const real sun = std::max<real>(0, std::sin((hr - 6) * std::numbers::pi_v<real> / 12));
    const bool storm = (day == 0 && hr >= 4 && hr < 16) || (day == 2 && hr >= 8 && hr < 18);
    const real Ta = Tbase[day] + 4 * std::sin((hr - 9) * std::numbers::pi_v<real> / 12);
    const real TaK = Ta + 273.15;
    const real Qli = (storm ? 0.95 : 0.75) * 2.0747e-7 * TaK * TaK * TaK * TaK;
    const auto f = hour(Ta, storm ? 0.0015 : 0, (storm ? 800 : 3000) * sun, Qli, storm ? 5 : 2,
                        storm ? 0.95 : 0.6, 0.7 * sun);
    forcing.insert(forcing.end(), f.begin(), f.end());
  }
  return forcing;
}

}  // namespace

// Every step's change of water equivalent is what the reported fluxes add
// and take away, and the step's energy change is its net energy flux; the
// cumulative sums add up the reported rates.
TEST(Snowtov2, WaterAndEnergyBalanceOfEveryStep) {
  Point p(-1500, 0.04);
  const std::vector<real> forcing = spring_days();
  real W = p.statev[SWE], U = p.statev[UB];
  double sump = 0, sume = 0, summr = 0;
  bool snowed = false, rained = false, melted = false, meltedOut = false;
  for (size_t i = 0; i < forcing.size(); i += NFORCING) {
    p.step(std::span(forcing).subspan(i, NFORCING));
    const auto& r = p.last();
    EXPECT_NEAR(r[D_W] - W, r[D_PSNOW] + r[D_PRAIN] - r[D_E] - r[D_MR], 2e-8) << "step " << i / 7;
    EXPECT_NEAR(r[D_U] - U, r[D_Q], 1e-5 * std::max<double>(std::fabs(U), 1000))
        << "step " << i / 7;
    sump += r[D_PSNOW] + r[D_PRAIN];
    sume += r[D_E];
    summr += r[D_MR];
    EXPECT_NEAR(r[D_CUMP], sump, 1e-6) << "step " << i / 7;
    EXPECT_NEAR(r[D_CUME], sume, 1e-6) << "step " << i / 7;
    EXPECT_NEAR(r[D_CUMMR], summr, 1e-6) << "step " << i / 7;
    snowed |= r[D_PSNOW] > 0;
    rained |= r[D_PRAIN] > 0;
    melted |= r[D_MR] > 0 && r[D_W] > 0;
    meltedOut |= W > 0 && r[D_W] == 0;
    W = r[D_W];
    U = r[D_U];
  }
  EXPECT_EQ(p.sink.records.size(), forcing.size() / NFORCING);
  EXPECT_TRUE(p.sink.lines.empty());
  EXPECT_TRUE(snowed && rained && melted && meltedOut);
  // the season's water balance
  EXPECT_NEAR(W, 0.04 + p.cump.sum - p.cume.sum - p.cummr.sum, 1e-6);
}

TEST(Snowtov2, DetailedRecordOnRequestToTheCallersOutput) {
  for (int32_t detail : {1, 0, 2}) {
    Point p(-1000, 0.2);
    p.iflag[IDETAIL] = detail;
    p.step(hour(-5, 0, 200, 700));
    if (detail != 1) {
      EXPECT_TRUE(p.sink.records.empty()) << detail;
      continue;
    }
    ASSERT_EQ(p.sink.records.size(), 1u);
    EXPECT_EQ(p.sink.records[0].unit, 17);
    const auto& r = p.last();
    ASSERT_EQ(r.size(), static_cast<size_t>(NDETAIL));
    EXPECT_EQ(r[D_U], p.statev[UB]);
    EXPECT_EQ(r[D_W], p.statev[SWE]);
    EXPECT_EQ(r[D_TAUSN], p.statev[TAUSN]);
    EXPECT_EQ(r[D_A], p.outv[OUT_ALBEDO]);
    EXPECT_EQ(r[D_Q], p.outv[OUT_Q]);
    EXPECT_EQ(r[D_TAVE], p.outv[OUT_TAVE]);
    EXPECT_EQ(r[D_TS], p.outv[OUT_TS]);
    EXPECT_EQ(r[D_SMELT], p.outv[OUT_SMELT]);
    EXPECT_EQ(r[D_REFDEP], p.statev[REFDEPTH]);
  }
}

TEST(Snowtov2, SnowfallMultiplierAppliesToSnowOnly) {
  struct Case {
    const char* what;
    real Ta, wantSnow, wantRain;
  };
  // P = 0.002 m/hr, df = 1.5, dt = 2 h
  const Case cases[] = {
      {"below tsnow", -5, 0.003, 0},
      {"above train", 5, 0, 0.002},
      {"halfway", 1, 0.0015, 0.001},
  };
  for (const auto& c : cases) {
    Point p(-1000, 0.2);
    p.pack.sitev[DF] = 1.5;
    p.step(hour(c.Ta, 0.002, 0, 700), 2);
    EXPECT_NEAR(p.outv[OUT_PSNOW], c.wantSnow, 1e-9) << c.what;
    EXPECT_NEAR(p.outv[OUT_PRAIN], c.wantRain, 1e-9) << c.what;
    EXPECT_NEAR(p.cump.sum, 2 * (c.wantSnow + c.wantRain), 1e-9) << c.what;
  }
}

TEST(Snowtov2, FixedAlbedoWithoutAgeing) {
  Point p(-1000, 0.2);
  p.iflag[IALBEDO] = 0;
  p.statev[TAUSN] = 0.7;
  for (int i = 0; i < 3; ++i) p.step(hour(-2, 0.001, 1500, 700));
  EXPECT_EQ(p.statev[TAUSN], real(0.7));
  EXPECT_EQ(p.outv[OUT_ALBEDO], real(0.7));
  EXPECT_EQ(p.last()[D_TAUSN], real(0.7));
}

TEST(Snowtov2, SurfaceAgesAndRenews) {
  Point p(-1000, 0.2);
  p.statev[TAUSN] = 0.5;
  p.step(hour(-5, 0, 0, 600));
  EXPECT_GT(p.statev[TAUSN], 0.5);
  p.step(hour(-5, 0.003, 0, 600));  // more than dnewsnow in the hour
  EXPECT_EQ(p.statev[TAUSN], 0);
  EXPECT_LT(p.outv[OUT_ALBEDO], 0.75);  // the step itself still saw the aged surface
  p.step(hour(-5, 0, 0, 600));
  EXPECT_NEAR(p.outv[OUT_ALBEDO], 0.8, 1e-6);  // new snow: (0.95 + 0.65) / 2
}

TEST(Snowtov2, HistoriesShiftAndAppend) {
  Point p(-1000, 0.2);
  p.step(hour(-5, 0, 200, 700));
  const real ts1 = p.outv[OUT_TS];
  p.step(hour(-5, 0, 200, 700));
  EXPECT_EQ(p.tsprevday[23], p.outv[OUT_TS]);
  EXPECT_EQ(p.taveprevday[23], p.outv[OUT_TAVE]);
  EXPECT_EQ(p.tsprevday[22], ts1);
  EXPECT_EQ(p.tsprevday[21], -5);  // the start value moved two places
  EXPECT_EQ(p.tsprevday[20], -9999);
}

TEST(Snowtov2, InvalidPreviousTemperaturesAreReplaced) {
  Point p(-1000, 0.2);
  p.tsprevday.back() = -9999;  // a history without any value
  p.taveprevday.back() = -300;
  p.step(hour(-5, 0, 200, 700));
  // -9999 + 273.15 and -300 + 273.15, worked in double and written in the
  // precision of the stored reals: -300 + 273.149999999999977 is
  // -26.850000000000023 in double, -26.85 once rounded to a real.
  const std::string tave = sizeof(real) == 4 ? "-26.85" : "-26.850000000000023";
  const std::vector<std::string> want{
      "Invalid previous time step surface temperature -9725.85 set to 273 K",
      "Invalid previous time step average temperature " + tave + " set to 273 K"};
  EXPECT_EQ(p.sink.lines, want);
  EXPECT_EQ(p.sink.records.size(), 1u);  // the step went on
}

TEST(Snowtov2, ColdPackDiscardsRefreezingDepths) {
  Point p(-1000, 0.2);
  p.statev[REFDEPTH] = 0.05;
  p.statev[TOTREFDEPTH] = 0.3;
  p.step(hour(-5, 0, 200, 700));
  EXPECT_EQ(p.statev[REFDEPTH], 0);
  EXPECT_EQ(p.statev[TOTREFDEPTH], 0);
}

// Wet isothermal snow on a clear cold night refreezes from the surface.
TEST(Snowtov2, RefreezingFrontOfWetSnow) {
  Point p(5000, 0.3);
  p.tsprevday.back() = 0;
  p.taveprevday.back() = 0;
  p.step(hour(-10, 0, 0, 550));
  EXPECT_GT(p.statev[REFDEPTH], 0);
  EXPECT_EQ(p.statev[TOTREFDEPTH], p.statev[REFDEPTH]);

  // Snow that holds no liquid water has no front (rather than an infinite one).
  Point dry(5000, 0.3);
  dry.pack.param[LC] = 0;
  dry.step(hour(-10, 0, 0, 550));
  EXPECT_EQ(dry.statev[REFDEPTH], 0);
  EXPECT_EQ(dry.statev[TOTREFDEPTH], 0);
  for (real v : dry.last()) EXPECT_TRUE(std::isfinite(v));
}

// 1 mm of snow holding 1000 kJ/m2 over two hours: the pack melts out, the
// snow that remains after the integration leaves as melt, and the latent heat
// of that water, W rhow hf, comes off U, as the step's Q says (taking the
// rate W / dt rhow hf off U would take only half of it at dt = 2 h).
TEST(Snowtov2, MeltOutConservesWaterAndEnergyOverLongSteps) {
  Point p(1000, 0.001);
  p.tsprevday.back() = 0;
  p.taveprevday.back() = 0;
  p.step(hour(5, 0, 0, 800), 2);
  EXPECT_EQ(p.statev[SWE], 0);
  EXPECT_NEAR(p.outv[OUT_MR] * 2 + p.outv[OUT_E] * 2, 0.001, 1e-8);
  EXPECT_NEAR(p.statev[UB], 1000 + 2 * p.outv[OUT_Q], 0.02);
  // Tave of the final state: the surplus over the ground layer's heat capacity
  EXPECT_NEAR(p.outv[OUT_TAVE], p.statev[UB] / (1700 * 0.1 * 2.09), 1e-5);
  EXPECT_GT(p.outv[OUT_TAVE], 0);
}

// A warm, rainy, windy day on a cold pack, in one daily step (the histories
// hold one step): 0.57 m of snow at -4.3 C (U / C = -6685 / (1000 * 0.574 *
// 2.09 + 355.3)), 4.1 C, 30 mm of rain, 8.6 m/s. Integrated as one step, the
// trial states swing between a wet pack draining all its water and bare
// ground, and the outflow took the latent heat of the whole pack from it:
// W = 0 and ground at -470 C. The step brings heat (at its start 1792
// kJ/m2/hr, 43 MJ/m2 over the day, enough to melt some 0.13 m once the cold
// content is paid): the pack ends no colder than it began, with most of its
// water, and its water and energy change are what its fluxes say.
TEST(Snowtov2, StiffDailyStepStaysPhysical) {
  Snowpack pack;  // as the example season's site: no surface melt leaves at once
  pack.param[AVO] = 0.85;
  pack.param[FSMELT] = 0;
  pack.sitev[APR] = 74700;
  pack.sitev[QG] = 2;
  std::array<real, NSTATE> statev{-6685, 0.574, 0.1, 0, 0};
  const std::array<int32_t, NFLAG> iflag{0, 1, 7, 1, 4};
  std::vector<real> tsprevday{-3.6}, taveprevday{-4.3};
  RunTotal cump, cume, cummr;
  std::array<real, NOUT> outv{};
  RecordingSink sink;
  const std::array<real, NFORCING> day{4.1, 0.00127, 8.6, 0.93, 203, 1176, 0.28};
  SNOWTOV2(24, 1, day, pack.sitev, statev, tsprevday, taveprevday, 1, pack.param, iflag, cump, cume,
           cummr, outv, pack.mtime, sink);
  EXPECT_GE(outv[OUT_TAVE], -4.3);
  EXPECT_LE(outv[OUT_TAVE], 0);
  EXPECT_GT(outv[OUT_Q], 0);
  EXPECT_GT(statev[SWE], 0.574 - 0.13);
  EXPECT_LT(statev[SWE], 0.574 + 24 * 0.00127);
  EXPECT_NEAR(statev[SWE] - 0.574, 24 * (0.00127 - outv[OUT_E] - outv[OUT_MR]), 1e-6);
  EXPECT_NEAR(statev[UB] + 6685, 24 * outv[OUT_Q], 0.1);
}

TEST(Snowtov2, WarmGroundLimitedTo10C) {
  Point p(10000, 0);
  p.step(hour(5, 0, 0, 800));
  EXPECT_NEAR(p.statev[UB], 1700 * 0.1 * 2.09 * 10, 1e-3);
  EXPECT_NEAR(p.outv[OUT_TAVE], 10, 1e-5);
}

TEST(Snowtov2, NegativeOutflowStopsTheRun) {
  Point p(5000, 0.1);
  p.pack.param[KSAT] = -1;
  EXPECT_THROW(p.step(hour(2, 0, 1500, 800)), PhysicsStop);
  ASSERT_FALSE(p.sink.lines.empty());
  EXPECT_EQ(p.sink.lines.back(), "FMELT is NEGATIVE!");
}

// A state variable or temperature that is not a finite number stops the step
// before its record is written and before the histories take it in.
TEST(Snowtov2, NonFiniteStateStopsTheStep) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  const real inf = std::numeric_limits<real>::infinity();
  // snowfall beyond any weather: its cold, 1000 * 2.09 * 5 kJ/m2 per m, is
  // beyond the range of a real (infinite once stored, or, in the 8-byte build,
  // infinite and then no number within the step)
  const real flood = sizeof(real) == sizeof(float) ? 1e36 : 1e305;
  struct Case {
    const char* what;
    real U, W, P;
    const char* message;
    const char* value;  // nullptr: infinite or not a number
  };
  const Case cases[] = {
      {"U not a number", nan, 0.2, 0, "the energy content U", "nan"},
      {"W infinite", -1000, inf, 0, "the water equivalent W", "inf"},
      {"overflowing snowfall", -1000, 0.2, flood, "the energy content U", nullptr},
  };
  for (const auto& c : cases) {
    Point p(c.U, c.W);
    try {
      p.step(hour(-5, c.P, 200, 700));
      ADD_FAILURE() << c.what << ": no stop";
    } catch (const NonFiniteState& e) {
      const std::string want = std::string(c.message) + " is not a finite number (";
      const std::string got = e.what();
      EXPECT_EQ(got.substr(0, want.size()), want) << c.what;
      if (c.value) {
        EXPECT_EQ(got.substr(want.size()), c.value + std::string(")")) << c.what;
      }
    }
    EXPECT_TRUE(p.sink.records.empty()) << c.what;
    EXPECT_EQ(p.tsprevday[22], -9999) << c.what;  // not shifted
  }
}

TEST(Snowtov2, LongerArraysGiveTheSameResults) {
  Point exact(-1000, 0.2);
  exact.step(hour(-3, 0.001, 900, 700));

  Point longer(-1000, 0.2);
  std::vector<real> param(longer.pack.param.begin(), longer.pack.param.end());
  param.resize(NPARAM + 8, -77);
  std::vector<real> sitev(longer.pack.sitev.begin(), longer.pack.sitev.end());
  sitev.resize(NSITE + 4, -77);
  std::vector<real> statev(longer.statev.begin(), longer.statev.end());
  statev.resize(NSTATE + 6, -77);
  std::vector<real> outv(NOUT + 10, -77);
  const auto f = hour(-3, 0.001, 900, 700);
  SNOWTOV2(1, 1, f, sitev, statev, longer.tsprevday, longer.taveprevday, 24, param, longer.iflag,
           longer.cump, longer.cume, longer.cummr, outv, longer.pack.mtime, longer.sink);
  for (int i = 0; i < NSTATE; ++i) EXPECT_EQ(statev[i], exact.statev[i]) << i;
  for (int i = 0; i < NOUT; ++i) EXPECT_EQ(outv[i], exact.outv[i]) << i;
  for (size_t i = NSTATE; i < statev.size(); ++i) EXPECT_EQ(statev[i], -77);
  for (size_t i = NOUT; i < outv.size(); ++i) EXPECT_EQ(outv[i], -77);
}

// Several steps in one call run like one call per step while the pack stays
// cold (the energy content at the start of the call then plays no part).
TEST(Snowtov2, SeveralStepsInOneCall) {
  std::vector<real> forcing;
  for (real Ta : {-6.0, -4.0, -8.0}) {
    const auto f = hour(Ta, 0.0005, 300, 650);
    forcing.insert(forcing.end(), f.begin(), f.end());
  }
  Point one(-1000, 0.2);
  one.step(forcing);
  Point each(-1000, 0.2);
  for (size_t i = 0; i < forcing.size(); i += NFORCING)
    each.step(std::span(forcing).subspan(i, NFORCING));
  ASSERT_EQ(one.sink.records.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(one.sink.records[k].values, each.sink.records[k].values);
  EXPECT_EQ(one.statev, each.statev);
  EXPECT_EQ(one.outv, each.outv);
}
