#include "radiation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "sink.hpp"
#include "vapour.hpp"

namespace {

constexpr double PI = 3.14159265358979;

struct Step {
  int32_t year, month, day;
  real hour, dt, slope, azi, lat;
};

std::ostream& operator<<(std::ostream& o, const Step& s) {
  return o << s.year << "-" << s.month << "-" << s.day << " " << s.hour << "h +" << s.dt
           << "h slope " << s.slope << " azi " << s.azi << " lat " << s.lat;
}

struct Index {
  real hri, coszen;
};

Index hyri(const Step& s) {
  Index r{-1, -1};
  HYRI(s.year, s.month, s.day, s.hour, s.dt, s.slope, s.azi, s.lat, r.hri, r.coszen);
  return r;
}

// On 21 June 2003 (day 172) the declination is 23.5° · sin(90 · 0.017214207)
// = 0.410066 rad (23.4952°).
const double dec_june = 23.5 * PI / 180 * std::sin(90 * 0.017214207);

// Mean over the hour angles a..b of cos(zenith) on a flat surface at latitude
// phi, the sun up throughout: [cos phi cos dec (sin b - sin a) + sin phi sin dec (b - a)] / (b -
// a).
double flat_mean(double phi_deg, double a, double b) {
  const double phi = phi_deg * PI / 180;
  return (std::cos(phi) * std::cos(dec_june) * (std::sin(b) - std::sin(a)) +
          std::sin(phi) * std::sin(dec_june) * (b - a)) /
         (b - a);
}

TEST(HYRI, GivesTheStepMeanCosineOfTheSunOnTheSurface) {
  // 23 March 2003 is day 82: no declination; at the equator the sun sets at
  // hour angle pi/2 and cos(zenith) = cos(hour angle).
  const double equinox = 2 * std::sin(PI / 12) / (PI / 6);  // 0.988616
  // 45° N, 21 June, sun up from -2.0205 to 2.0205 (tan 45° tan dec = 0.43456):
  // the daily mean is [2 cos phi cos dec sin tset + 2 tset sin phi sin dec] / 2pi.
  const double tset = std::acos(-std::tan(dec_june));
  const double day45 = (2 * std::cos(PI / 4) * std::cos(dec_june) * std::sin(tset) +
                        2 * tset * std::sin(PI / 4) * std::sin(dec_june)) /
                       (2 * PI);  // 0.367197
  struct Case {
    Step step;
    double want;
  };
  for (auto [step, want] : {
           Case{{2003, 3, 23, 11, 2, 0, 0, 0}, equinox},
           {{2003, 3, 23, 12, 1, 0, 0, 0}, equinox},
           {{2003, 6, 21, 2, 1, 0, 0, 40}, 0},    // night
           {{2003, 12, 21, 12, 1, 0, 0, 80}, 0},  // polar night
           // polar day at 80° N: the sun never sets; hour 0 covers hour angles -pi..-11pi/12
           {{2003, 6, 21, 0, 1, 0, 0, 80}, flat_mean(80, -PI, -11 * PI / 12)},  // 0.235166
           {{2003, 6, 21, 12, 1, 0, 0, 45}, flat_mean(45, 0, PI / 12)},         // 0.923000
           {{2003, 6, 21, 0, 24, 0, 0, 45}, day45},
       }) {
    const Index r = hyri(step);
    EXPECT_NEAR(r.hri, want, 2e-6) << step;
    EXPECT_FLOAT_EQ(r.coszen, r.hri) << "flat: " << step;
  }
}

TEST(HYRI, TiltsTheSurfaceTowardsOrAwayFromTheSun) {
  // 45° N, 21 June, noon hour. A 30° slope facing south lies parallel to the
  // horizontal at 15° N with no longitude shift; facing north, at 75° N, where
  // the sun does not set (tan 75° tan dec = 1.62).
  const double south = (std::cos(PI / 12) * std::cos(dec_june) * std::sin(PI / 12) +
                        std::sin(PI / 12) * std::sin(dec_june) * PI / 12) /
                       (std::cos(PI / 6) * PI / 12);  // 1.130389
  const double north = (std::cos(5 * PI / 12) * std::cos(dec_june) * std::sin(PI / 12) +
                        std::sin(5 * PI / 12) * std::sin(dec_june) * PI / 12) /
                       (std::cos(PI / 6) * PI / 12);  // 0.715612
  const Index flat = hyri({2003, 6, 21, 12, 1, 0, 0, 45});
  const Index s = hyri({2003, 6, 21, 12, 1, 30, 180, 45});
  const Index n = hyri({2003, 6, 21, 12, 1, 30, 0, 45});
  EXPECT_NEAR(s.hri, south, 2e-6);
  EXPECT_NEAR(n.hri, north, 2e-6);
  EXPECT_GT(s.hri, flat.hri);
  EXPECT_LT(n.hri, flat.hri);
  EXPECT_FLOAT_EQ(s.coszen, std::cos(30 * PI / 180) * s.hri);
  EXPECT_FLOAT_EQ(n.coszen, std::cos(30 * PI / 180) * n.hri);
}

TEST(HYRI, CountsTheSunlitTimeAfterMidnightOfAStepThatCrossesIt) {
  // Polar day: flat, the hour before and the hour after midnight are mirror
  // images, so the two-hour step from 23 h has the index of either hour.
  const Index before = hyri({2003, 6, 21, 23, 1, 0, 0, 80});
  const Index across = hyri({2003, 6, 21, 23, 2, 0, 0, 80});
  EXPECT_NEAR(before.hri, flat_mean(80, -PI, -11 * PI / 12), 2e-6);
  EXPECT_NEAR(across.hri, before.hri, 2e-6);
  // A daily step gets the whole day's sun from whatever hour it starts.
  const real day = hyri({2003, 6, 21, 0, 24, 0, 0, 45}).hri;
  for (real hour : {1.0f, 6.0f, 12.0f, 18.5f, 23.0f})
    EXPECT_NEAR(hyri({2003, 6, 21, hour, 24, 0, 0, 45}).hri, day, 2e-6) << hour;
}

TEST(HYRI, LightsTheOtherEndOfTheDayWhenTheSlopeSunriseIsBeforeMidnight) {
  // A 60° slope facing east at 70° N at midsummer: its sunrise hour angle is
  // -3.1801, before -pi, so it also sees the sun just before the next midnight.
  // The slope lies parallel to the horizontal at lat' = asin(sin 70° cos 60°)
  // = 0.48910 rad, shifted in longitude by dlam = atan2(sin 60°, cos 60° cos 70°)
  // = 1.37582; that period starts at T1 + 2pi = 3.10309 and runs to pi.
  const double lp = std::asin(std::sin(70 * PI / 180) * std::cos(PI / 3));
  const double dlam = std::atan2(std::sin(PI / 3), std::cos(PI / 3) * std::cos(70 * PI / 180));
  const double t1 = -std::acos(-std::tan(dec_june) * std::tan(lp)) - dlam;
  const double lo = t1 + 2 * PI, hi = PI;
  const double late =
      (std::cos(lp) * std::cos(dec_june) * (std::sin(hi + dlam) - std::sin(lo + dlam)) +
       std::sin(lp) * std::sin(dec_june) * (hi - lo)) /
      (std::cos(PI / 3) * PI / 12);  // 0.004479
  const Index east = hyri({2003, 6, 21, 23, 1, 60, 90, 70});
  EXPECT_NEAR(east.hri, late, 2e-6);
  // The slope facing west sees the mirror image: its sunset lies past pi, and
  // the hour after midnight gets what the east slope gets before it.
  EXPECT_NEAR(hyri({2003, 6, 21, 0, 1, 60, 270, 70}).hri, east.hri, 2e-6);
  for (real hour : {2.0f, 7.5f, 13.0f, 20.0f})
    EXPECT_NEAR(hyri({2003, 6, 21, hour, 1, 60, 270, 70}).hri,
                hyri({2003, 6, 21, 23 - hour, 1, 60, 90, 70}).hri, 2e-6)
        << hour;
}

TEST(HYRI, StaysFiniteWhereTheEquivalentLatitudeReachesThePole) {
  // 78° N with a 12° slope facing north: sin lat' = sin(78° + 12°) = 1, which
  // single precision rounds to just above 1. The surface is parallel to the
  // horizontal at the pole, where the midsummer sun circles at the
  // declination's height all day: HRI = sin dec / cos 12°.
  const Index r = hyri({2003, 6, 21, 12, 1, 12, 0, 78});
  EXPECT_NEAR(r.hri, std::sin(dec_june) / std::cos(12 * PI / 180), 2e-5);
  for (Step s : {Step{2003, 6, 21, 12, 1, 4, 0, 86}, {2003, 12, 21, 3, 2, 78, 0, 12}})
    EXPECT_TRUE(std::isfinite(hyri(s).hri)) << s;
}

TEST(HYRI, SeesTheMidsummerSunCircleThePoles) {
  // At a pole the sun stands at the declination's height all day: flat ground
  // gets sin(dec) at every hour in its summer and nothing in its winter. On
  // 21 December 2003 (day 355) the declination is 23.5° sin(273 · 0.017214207).
  const double dec_december = 23.5 * PI / 180 * std::sin(273 * 0.017214207);
  struct Case {
    Step step;
    double want;
  };
  for (auto [step, want] : {
           Case{{2003, 6, 21, 12, 1, 0, 0, 90}, std::sin(dec_june)},  // 0.398662
           {{2003, 6, 21, 3, 2, 0, 0, 90}, std::sin(dec_june)},
           {{2003, 12, 21, 12, 1, 0, 0, 90}, 0},
           {{2003, 12, 21, 20, 1, 0, 0, -90}, -std::sin(dec_december)},
           {{2003, 6, 21, 12, 1, 0, 0, -90}, 0},
       })
    EXPECT_NEAR(hyri(step).hri, want, 2e-5) << step;
}

// The console lines a routine writes.
struct ConsoleLines final : CoreSink {
  std::vector<std::string> lines;
  void record(int32_t, std::span<const real>) override {}
  void console(std::string_view line) override { lines.emplace_back(line); }
};

// The day's geometry kept from step to step gives every step exactly what
// HYRI computes for it alone, on the slope and on the horizontal: through a
// day, across midnight, into the next month, and on the same date of the
// next (leap) year, whose declination differs by a day.
TEST(DaySun, GivesEachStepWhatHyriGives) {
  constexpr real slope = 25, azi = 135, lat = 46;
  DaySun sun(slope, azi, lat);
  struct Step {
    int32_t year, month, day;
    real hour;
  };
  std::vector<Step> steps;
  for (real hour = 0; hour < 24; hour += 0.25f) steps.push_back({2011, 2, 28, hour});
  for (real hour = 0; hour < 3; hour += 0.25f) steps.push_back({2011, 3, 1, hour});
  for (real hour = 9; hour < 15; hour += 1) steps.push_back({2012, 3, 1, hour});
  steps.push_back({2011, 3, 1, 12});  // a date met before, after others
  for (const Step& st : steps) {
    real hri = 0, coszen = 0, want_hri = 0, want_coszen = 0;
    hyri_step(sun.slope(st.year, st.month, st.day), st.hour, 0.25f, hri, coszen);
    HYRI(st.year, st.month, st.day, st.hour, 0.25f, slope, azi, lat, want_hri, want_coszen);
    EXPECT_EQ(hri, want_hri) << st.year << "-" << st.month << "-" << st.day << " " << st.hour;
    EXPECT_EQ(coszen, want_coszen);
    hyri_step(sun.flat(st.year, st.month, st.day), st.hour, 0.25f, hri, coszen);
    HYRI(st.year, st.month, st.day, st.hour, 0.25f, 0, azi, lat, want_hri, want_coszen);
    EXPECT_EQ(hri, want_hri) << "horizontal " << st.month << "-" << st.day << " " << st.hour;
  }
}

TEST(SlopeShortwave, CarriesTheHorizontalTransmissionOntoTheSlope) {
  // HRI 0.5 on the slope, 0.25 on the horizontal: tau = qsiobs / (0.25 * 4914)
  // = qsiobs / 1228.5, and the slope receives tau * 0.5 * 4914 = 2 qsiobs.
  // 2000 would be a tau of 1.63: capped at 0.9, the slope gets 0.9 * 2457 = 2211.3.
  // Below the horizon all step (HRI0 0) the measured value is kept.
  struct Case {
    float qsiobs, hri0, want;
  };
  for (auto [qsiobs, hri0, want] : {Case{491.4f, 0.25f, 982.8f},
                                    {0, 0.25f, 0},
                                    {2000, 0.25f, 2211.3f},
                                    {-10, 0.25f, -20},
                                    {0, 0, 0},
                                    {0, -0.1f, 0}}) {
    ConsoleLines sink;
    EXPECT_NEAR(slope_shortwave(qsiobs, 0.5f, hri0, 2010, 6, 21, 12, sink), want, 2e-3f)
        << "qsiobs " << qsiobs << " hri0 " << hri0;
    EXPECT_TRUE(sink.lines.empty()) << "qsiobs " << qsiobs << " hri0 " << hri0;
  }
}

TEST(SlopeShortwave, WarnsOfMeasuredShortwaveAtNight) {
  ConsoleLines sink;
  EXPECT_EQ(slope_shortwave(5, 0, 0, 2010, 12, 21, 23.5f, sink), 5);
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"Warning ! you have nonzero nightime",
                                      "incident radiation of 5", "at date 2010 12 21 23.5"}));
}

TEST(ATF, GivesTheBristowCampbellTransmission) {
  std::array<real, 12> dtbar;
  dtbar.fill(30);
  dtbar[4] = 10;  // May
  struct Case {
    real range;
    double want;
  };
  for (auto [range, want] : {
           Case{10, 0.75 * (1 - std::exp(-0.036 * std::exp(-1.54) * 100))},  // 0.403361
           {20, 0.75 * (1 - std::exp(-0.036 * std::exp(-1.54) * 400))},
           {0, 0},
           {-2, 0},  // the next day's minimum above the day's maximum
       }) {
    real atf = -1;
    ATF(atf, range, 5, dtbar, 0.75f, 2);
    EXPECT_NEAR(atf, want, 1e-6) << range;
  }
}

TEST(QLIF, GivesIncomingLongwaveFromTemperatureHumidityAndCloud) {
  using constants::sigma;
  using constants::tk;
  const double t0 = 273.15, t10 = 283.15;
  // At 0 °C the water polynomial gives 610.78 Pa: 6.1078 hPa.
  const double clear0 = 1.08 * (1 - std::exp(-std::pow(6.1078, t0 / 2016)));
  struct Case {
    real ta, rh, cf;
    double want;
  };
  for (auto [ta, rh, cf, want] : {
           Case{0, 1, 0, clear0 * sigma * std::pow(t0, 4)},
           {10, 0, 0.4f, 0.4 * sigma * std::pow(t10, 4)},  // dry air emits nothing
           {10, 0.7f, 1, sigma * std::pow(t10, 4)},        // overcast: a black body
           {0, 1, 0.5f, (0.5 + 0.5 * clear0) * sigma * std::pow(t0, 4)},
       }) {
    real qli = -1;
    QLIF(qli, ta, rh, tk, sigma, cf);
    EXPECT_NEAR(qli, want, 1e-5 * want) << ta << " " << rh << " " << cf;
  }
  real hot = 0;
  QLIF(hot, 40, 1, tk, sigma, 0);
  EXPECT_LT(hot, 1.08 * sigma * std::pow(313.15, 4)) << "the clear-sky emissivity stays below 1.08";
}

}  // namespace
