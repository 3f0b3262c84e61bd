// The main loop's clock and dew point, the step wrapper SNOWTOV and the
// depletion step SNOWLSUB on their own.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "basin_arrays.hpp"
#include "basin_loop.hpp"
#include "recording_sink.hpp"
#include "snowtov.hpp"

namespace {

TEST(BasinClock, PacksDateAndTimeTruncated) {
  EXPECT_EQ(pack_date(2024, 10, 1), 20241001);
  struct Case {
    real hour;
    int32_t want;
  };
  for (auto [hour, want] : {Case{12.5f, 123000}, {0, 0}, {23.75f, 234500}, {6.25f, 61500}})
    EXPECT_EQ(pack_time(hour), want) << "hour " << hour;
}

TEST(BasinForcing, DewPointAndPressure) {
  EXPECT_NEAR(dew_point(5, 1), 5, 1e-5f);
  EXPECT_NEAR(dew_point(-3, 1), -3, 1e-5f);
  // 237.3/(1/(ln 0.5/17.27 + 10/247.3) - 1)
  EXPECT_NEAR(dew_point(10, 0.5f), 0.0714027f, 2e-4f);
  EXPECT_LT(dew_point(10, 0.9f), 10);
  EXPECT_NEAR(basin_pressure(0), 101300, 0.5f);
  // 101.3 * ((293 - 13)/293)^5.256 * 1000
  EXPECT_NEAR(basin_pressure(2000), 79802.38f, 1);
}

// A basin at its station's elevation, flat, at 40 N, and the fixture parameters.
struct Basin {
  std::array<real, NBASINPARAM> param = {
      3.0f,  -1.0f, 0.99f, 2.09f,   2.0f, 0.010f, 337.0f, 1700.0f, 0.05f, 20.0f, 0.1f, 0.25f, 0.85f,
      0.65f, 1.0f,  4.0f,  0.0654f, 1.0f, 0.0f,   0.0f,   0.02f,   0.0f,  1.0f,  0.0f, 0.1f};
  std::array<real, NBSITE> bsitev = {0, 2000, 40, 0, 0, 2000, 0.0065f, 0, 0};
  std::array<real, NBASINSTATEKEPT> statev = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  std::array<int32_t, NBIFLAG> biflag = {0, 1, DETAIL_UNIT, 4, 20250115, 90000, 1};
  std::array<real, 12> dtbar = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  std::vector<DepletionPoint> dc = {{0, 0}, {0.5f, 0.6f}, {1, 1}};
  std::vector<real> tsprevday, taveprevday;
  RecordingSink sink;

  Basin() {
    const int32_t nstepday = 24 * 4;
    tsprevday.assign(nstepday, -9999.0f);
    taveprevday.assign(nstepday, -9999.0f);
    tsprevday.back() = taveprevday.back() = 0;
  }
  BasinStep step(std::array<real, NBFORCING> bforcing, real dt = 1) {
    DaySun sun(bsitev[BS_SLOPE], bsitev[BS_AZI], bsitev[BS_LAT]);
    return SNOWTOV(bsitev, statev, param, dc, biflag, dtbar, bforcing, tsprevday, taveprevday, dt,
                   int32_t(tsprevday.size()), sink, sun);
  }
};

TEST(Snowtov, BareBasinWithoutPrecipitationPassesEverySubStepOver) {
  Basin b;
  const BasinStep s = b.step({10, 0, 2, 5, 8, 0, 0});
  EXPECT_EQ(s.surfacewaterinput, 0);
  EXPECT_EQ(s.snowevaporation, 0);
  EXPECT_EQ(s.areafractionsnow, 0);
  EXPECT_EQ(s.precipitation, 0);
  EXPECT_TRUE(b.sink.records.empty());
}

TEST(Snowtov, WarmRainOnABareBasinPassesStraightThrough) {
  // Tsub stays above 10 - 4 > train = 3 all day: four passed-over sub-steps of 0.25 h.
  Basin b;
  const BasinStep s = b.step({10, 0.002f, 2, 5, 8, 0, 0});
  EXPECT_NEAR(s.surfacewaterinput, 0.002f, 1e-9f);
  EXPECT_NEAR(s.precipitation, 0.002f, 1e-9f);
  EXPECT_EQ(s.areafractionsnow, 0);
  EXPECT_TRUE(b.sink.records.empty());
}

TEST(Snowtov, CountsThePrecipitationTheModelApplied) {
  // Snow at -10 C with a snowfall multiplier of 1.2: each of the four sub-steps
  // takes 1.2 * 0.001 * 0.25 m onto the basin.
  Basin b;
  b.param[PARAM_DF] = 1.2f;
  const BasinStep s = b.step({-10, 0.001f, 2, -12, 8, 0, 0});
  EXPECT_NEAR(s.precipitation, 0.0012f, 1e-9f);
  EXPECT_EQ(s.areafractionsnow, 1);
  EXPECT_EQ(b.statev[AFRAC], 1);
  EXPECT_EQ(b.statev[MELTFLAG], 1);
  EXPECT_GT(b.statev[SWE], 0.001f);
  // Four groups of records A, B, C on the detailed channel.
  ASSERT_EQ(b.sink.records.size(), 12u);
  for (size_t k = 0; k < 12; k += 3) {
    EXPECT_EQ(b.sink.records[k].values.size(), size_t(NRECORD_A));
    EXPECT_EQ(b.sink.records[k + 1].values.size(), size_t(NDETAIL));
    EXPECT_EQ(b.sink.records[k + 2].values.size(), size_t(NRECORD_C));
    EXPECT_EQ(b.sink.records[k].unit, DETAIL_UNIT);
  }
}

TEST(Snowtov, GivesEverySubStepItsPlaceOnTheDiurnalCycle) {
  // 9 h, no lapse, station 0 C, range 10 C: Tsub = 5 sin(2 pi (0.125 + 0.25 k)/24).
  Basin b;
  b.statev[SWE] = 0.1f;
  b.statev[AFRAC] = 1;
  b.statev[WMAX] = 0.1f;
  b.step({0, 0, 2, -5, 10, 0, 0});
  ASSERT_EQ(b.sink.records.size(), 12u);
  const real want[4] = {0.1635954f, 0.4900857f, 0.8144773f, 1.1353813f};
  for (int k = 0; k < 4; ++k) {
    const std::vector<real>& a = b.sink.records[3 * k].values;
    EXPECT_NEAR(a[6 + TA], want[k], 2e-5f) << "sub-step " << k;
    EXPECT_NEAR(a[3], 9.25f + 0.25f * k, 1e-6f);  // the clock at the end of the sub-step
  }
}

TEST(Snowtov, UnpacksTheClockInRealArithmetic) {
  // The sub-step clock is hh + mm/60 + ss/3600 of the packed time, and record A
  // shows it at the end of the first of four 0.25 h sub-steps. 10/60 and
  // 15/3600 have no exact binary form: worked in the precision of real, the
  // hour is right to a few units of its last place.
  struct Case {
    int32_t packed;
    double hour;
  };
  for (auto [packed, hour] : {Case{91000, 9 + 10.0 / 60}, {123015, 12 + 30.0 / 60 + 15.0 / 3600}}) {
    Basin b;
    b.biflag[BI_TIME] = packed;
    b.statev[SWE] = 0.1f;
    b.statev[AFRAC] = 1;
    b.statev[WMAX] = 0.1f;
    b.step({0, 0, 2, -5, 10, 0, 0});
    ASSERT_FALSE(b.sink.records.empty());
    const double want = hour + 0.25;
    EXPECT_NEAR(b.sink.records[0].values[3], want, 4 * want * std::numeric_limits<real>::epsilon())
        << "packed " << packed;
  }
}

TEST(Snowtov, LapsesTheStationTemperatureToTheBasin) {
  // 600 m above the station at 0.0065 C/m: 5 - 3.9 C; one sub-step, no cycle.
  Basin b;
  b.biflag[BI_NSUB] = 1;
  b.bsitev[BS_ELEV] = 2600;
  b.statev[SWE] = 0.1f;
  b.statev[AFRAC] = 1;
  b.statev[WMAX] = 0.1f;
  b.step({5, 0, -1, -5, 10, 0, 0});
  ASSERT_EQ(b.sink.records.size(), 3u);
  EXPECT_NEAR(b.sink.records[0].values[6 + TA], 1.1f, 1e-5f);
  EXPECT_EQ(b.sink.records[0].values[6 + WS], 2.0f);  // a negative wind speed
}

// One SNOWLSUB call on the basin of the fixture, 15 January at 9 h, 0.25 h.
struct Sub {
  Basin b;
  // TA, P, WS, RH, the core's radiation places (set by the step), then
  // qsiobs, qnetob and the temperature range.
  std::array<real, NBASINCOREFORCING> forcing = {-5, 0, 2, 0.6f, 0, 0, 0, 300, 50, 10};
  std::array<int32_t, NFLAG> iflag = {0, 1, DETAIL_UNIT, 1, 1};
  std::array<real, NBASINOUT> outv{};
  std::array<real, NBASINCORESITE> sitev = {0, 1, 79802, 0, 0.1f, 0, 0, 40};
  real cump = 0, cume = 0, cummr = 0;
  int32_t year = 2025, month = 1, day = 15;
  real hour = 9;

  void run(real dt = 0.25f) {
    DaySun sun(sitev[SITE_SLOPE], sitev[SITE_AZI], sitev[SITE_LAT]);
    SNOWLSUB(year, month, day, hour, dt, 1, forcing, sitev, b.statev, b.param, iflag, b.dtbar,
             int32_t(b.tsprevday.size()), cump, cume, cummr, outv, b.tsprevday, b.taveprevday, b.dc,
             1, b.sink, sun);
  }
  const std::vector<real>& record_a() const { return b.sink.records.at(0).values; }
};

TEST(Snowlsub, NetRadiationOptionGivesTheCoreTheMeasuredValue) {
  Sub s;
  s.b.statev[SWE] = 0.2f;
  s.b.statev[AFRAC] = 1;
  s.b.statev[WMAX] = 0.2f;
  s.b.statev[UB] = -2;
  s.iflag[IRADFL] = 2;
  s.run();
  const std::vector<real>& a = s.record_a();
  EXPECT_EQ(a[4], 0);         // no transmission
  EXPECT_EQ(a[6 + QSI], 50);  // qnetob in both radiation places
  EXPECT_EQ(a[6 + QLI], 50);
  EXPECT_EQ(s.iflag[IRADFL], 2);  // the basin option again on return
  EXPECT_EQ(s.hour, 9.25f);
}

TEST(Snowlsub, MeasuredShortwaveIsCappedAtNineTenthsOfTheHorizontalSun) {
  // On the flat basin HRI0 = HRI, so Qsi = min(qsiobs, 0.9 HRI io).
  struct Case {
    real qsiobs;
    bool capped;
  };
  for (auto [qsiobs, capped] : {Case{300, false}, {5000, true}}) {
    Sub s;
    s.iflag[IRADFL] = 1;
    s.forcing[FORCING_QSIOBS] = qsiobs;
    s.forcing[PREC] = 0.001f;
    s.run();
    const std::vector<real>& a = s.record_a();
    const real hri = a[5];
    ASSERT_GT(hri, 0);
    const real want = capped ? 0.9f * hri * 4914 : qsiobs;
    EXPECT_NEAR(a[6 + QSI], want, want * 1e-5f) << "qsiobs " << qsiobs;
    EXPECT_TRUE(s.b.sink.lines.empty());
  }
}

TEST(Snowlsub, MeasuredShortwaveAtNightWarnsWhenNotZero) {
  struct Case {
    real qsiobs;
    size_t lines;
  };
  for (auto [qsiobs, lines] : {Case{0, 0}, {5, 3}}) {
    Sub s;
    s.iflag[IRADFL] = 1;
    s.hour = 2;
    s.forcing[FORCING_QSIOBS] = qsiobs;
    s.forcing[PREC] = 0.001f;
    s.run();
    EXPECT_EQ(s.record_a()[6 + QSI], qsiobs);
    ASSERT_EQ(s.b.sink.lines.size(), lines) << "qsiobs " << qsiobs;
    if (lines) {
      EXPECT_EQ(s.b.sink.lines[0], "Warning ! you have nonzero nightime");
      EXPECT_EQ(s.b.sink.lines[1], "incident radiation of 5");
      EXPECT_EQ(s.b.sink.lines[2], "at date 2025 1 15 2");
    }
  }
}

TEST(Snowlsub, EstimatedShortwaveIsTransmissionTimesTheSun) {
  Sub s;
  s.forcing[PREC] = 0.001f;
  s.run();
  const std::vector<real>& a = s.record_a();
  // atf = 0.8 (1 - exp(-0.036 exp(-1.54) 10^2.4)) for a range of 10 C in a month of 10 C.
  const real atf = 0.8f * (1 - std::exp(-0.036f * std::exp(-1.54f) * std::pow(10.0f, 2.4f)));
  EXPECT_NEAR(a[4], atf, 1e-5f);
  EXPECT_NEAR(a[6 + QSI], a[4] * 4914 * a[5], 1e-2f);
}

// Fresh-snow states that the step never leaves itself, as a forcing header may
// give them, are taken as meltflag 1.
Sub undefined_fresh_snow_state(real baw, real wtgt, real wtgtmax) {
  Sub s;
  s.b.statev[UB] = -5;
  s.b.statev[SWE] = baw;
  s.b.statev[AFRAC] = 1;
  s.b.statev[WMAX] = 0.5f;
  s.b.statev[MELTFLAG] = 0;
  s.b.statev[WTGT] = wtgt;
  s.b.statev[WTGTMAX] = wtgtmax;
  s.b.statev[AFTGT] = 0.8f;
  s.hour = 2;  // night
  s.forcing[TA] = -10;
  return s;
}

TEST(Snowlsub, FreshSnowWithoutMeltBackRangeFollowsTheCurve) {
  // Wtgtmax = Wtgt, and a still night (no wind, no precipitation) that leaves
  // the water equivalent unchanged: the melt-back formula would divide by 0.
  Sub s = undefined_fresh_snow_state(0.3f, 0.3f, 0.3f);
  s.forcing[WS] = 0;
  s.run();
  EXPECT_EQ(s.b.statev[SWE], 0.3f);
  EXPECT_EQ(s.b.statev[MELTFLAG], 1);
  // On the curve at 0.3/0.5: 0.6 + 0.1 * 0.8.
  EXPECT_NEAR(s.b.statev[AFRAC], 0.68f, 1e-6f);
}

TEST(Snowlsub, FreshSnowStateBelowItsOlderPackStartsAFreshSnowfallAnew) {
  // BAW 0.2 below Wtgt 0.3: snowfall remembers the present pack as the older one.
  Sub s = undefined_fresh_snow_state(0.2f, 0.3f, 0.35f);
  s.forcing[PREC] = 0.004f;
  s.run(1);
  EXPECT_EQ(s.b.statev[MELTFLAG], 0);
  EXPECT_EQ(s.b.statev[WTGT], 0.2f);
  EXPECT_EQ(s.b.statev[AFTGT], 1);
  EXPECT_GT(s.b.statev[SWE], 0.2f);
  EXPECT_EQ(s.b.statev[AFRAC], 1);
}

// 2 mm of snow on the covered area, 8 % of it liquid, under the noon sun of a
// quarter hour: it melts and drains within the sub-step, and the outflow takes
// more latent heat than the pack held, leaving the ground below 0 C. The core
// leaves the covered area no snow, and the basin store, BAW + (0 - BAW /
// Afrac) Afrac, the rounding of that product: a trace that one sign of it
// made snow and the other none, with what the store's compensated sum still
// owes it (a carry of a previous step's rounding, -2e-11 m). The basin holds
// no store after such a step, whatever Afrac.
TEST(Snowlsub, AStepThatMeltsTheCoveredSnowLeavesTheBasinNone) {
  for (real afrac :
       {0.27726296f, 0.3f, 0.7f, 0.1f, 0.9f, 0.123f, 0.55f, 0.37f, 0.61f, 0.83f, 0.45f, 0.19f}) {
    Sub s;
    s.b.statev[UB] = 0.08f;  // the liquid fraction
    s.b.statev[SWE] = 0.002f * afrac;
    s.b.statev[AFRAC] = afrac;
    s.b.statev[WMAX] = 0.01f;
    s.b.statev[MELTFLAG] = 1;
    s.b.statev[BAWCARRY] = -2e-11f;
    s.hour = 12;
    s.forcing[TA] = 2.6f;
    s.forcing[RH] = 0.37f;
    s.forcing[WS] = 3.4f;
    s.run(0.25f);
    const std::vector<real>& core = s.b.sink.records.at(1).values;
    ASSERT_EQ(core[SWE], 0) << "the core melted it all: Afrac " << afrac;
    ASSERT_LT(core[UB], 0) << "and the ground is below 0 C: Afrac " << afrac;
    EXPECT_EQ(s.b.statev[SWE], 0) << "Afrac " << afrac;
    EXPECT_EQ(s.b.statev[AFRAC], 0) << "Afrac " << afrac;
  }
}

}  // namespace
