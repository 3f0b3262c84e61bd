// The radiation options (irad) and the ground heat flux options (iqgopt) on the
// flat fixture: the equator on 23 March 2003, when the declination is 0.
// Record k covers the hours 2 + k to 3 + k.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "snowpoint_run.hpp"

namespace {

constexpr int NIGHT_DRY = 0;   // 2-3 h, measured shortwave 0
constexpr int NIGHT_GLOW = 1;  // 3-4 h, measured shortwave 5
constexpr int HOUR10 = 8;      // 10-11 h, measured shortwave 2000, RH 0, Ta 0
constexpr int HOUR11 = 9;      // 11-12 h, measured shortwave 5000
constexpr int NSTEP = 12;

// ATF with no month in coef.dat (dtbar 0, so B = 0.036), range 10, a = 0.75, c = 2:
// 0.75 (1 - exp(-0.036 * 100)) = 0.729507.
constexpr float ATF10 = 0.729507f;
// Flat ground, sun in the equator plane: over the hour angles T to T + pi/12 the
// index is (sin(T + pi/12) - sin T) / (pi/12).
// 10-11 h (T = -pi/6): (0.5 - sin(pi/12)) / (pi/12) = 0.921243.
constexpr float HRI10 = 0.921243f;
// 11-12 h (T = -pi/12): sin(pi/12) / (pi/12) = 0.988616.
constexpr float HRI11 = 0.988616f;
// Longwave at Ta = 0, RH = 0: the clear-sky emissivity is 0, so Qli = cf sigma 273.15^4
// with cf = 1 - atf / a = exp(-3.6): 0.0273237 * 2.0747e-7 * 5.56669e9 = 31.5573.
constexpr float QLI_DRY = 31.5573f;
// Measured net radiation (value 7) of the records.
constexpr float QNET[NSTEP] = {-200, -200, -200, -200, -150, -100, -50, 0, 100, 150, 120, 100};

void set_irad(const Scratch& s, int irad) { s.set_line("master.txt", 6, std::to_string(irad)); }

std::string night_warning() {
  return "Warning ! you have nonzero nightime\nincident radiation of 5\nat date 2003 3 23 3\n";
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Radiation, Irad0EstimatesShortwaveAndLongwaveFromTheTemperatureRange) {
  Scratch s("flat");
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto steps = s.steps();
  ASSERT_EQ(steps.size(), NSTEP);
  for (const Step& st : steps) {
    EXPECT_NEAR(st[COL_ATF], ATF10, 1e-5f);
    EXPECT_NEAR(st[COL_QSI], st[COL_ATF] * 4914 * st[COL_HRI], 1e-3f);
  }
  EXPECT_NEAR(steps[HOUR10][COL_HRI], HRI10, 1e-5f);
  EXPECT_NEAR(steps[HOUR11][COL_HRI], HRI11, 1e-5f);
  // 0.729507 * 4914 * 0.921243 = 3302.47
  EXPECT_NEAR(steps[HOUR10][COL_QSI], 3302.47f, 0.05f);
  EXPECT_NEAR(steps[HOUR10][COL_QLI], QLI_DRY, 1e-3f);
  EXPECT_EQ(steps[NIGHT_GLOW][COL_QSI], 0);
  EXPECT_EQ(count(r.out, "nightime"), 0u);
}

TEST(Radiation, MeasuredShortwaveGoesThroughTheHorizontalTransmission) {
  struct Case {
    int irad;
    float qli_hour10;  // estimated for irad < 2, measured (value 9) for irad 2
  };
  for (auto [irad, qli_hour10] : {Case{1, QLI_DRY}, {-1, QLI_DRY}, {2, 900}}) {
    Scratch s("flat");
    set_irad(s, irad);
    const RunResult r = s.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto steps = s.steps();
    ASSERT_EQ(steps.size(), NSTEP);
    // Flat ground: HRI = HRI0, so Qsi = tau HRI io is the measured value itself ...
    EXPECT_NEAR(steps[HOUR10][COL_QSI], 2000, 0.05f) << "irad " << irad;
    // ... unless tau = 5000 / (0.988616 * 4914) = 1.03 is capped: 0.9 * 4914 * 0.988616.
    EXPECT_NEAR(steps[HOUR11][COL_QSI], 4372.25f, 0.05f) << "irad " << irad;
    EXPECT_NEAR(steps[HOUR10][COL_QLI], qli_hour10, 1e-3f) << "irad " << irad;
    EXPECT_NEAR(steps[HOUR10][COL_ATF], ATF10, 1e-5f) << "irad " << irad;
    // At night the measured value is taken as it is, with a warning when it is not 0.
    EXPECT_EQ(steps[NIGHT_DRY][COL_QSI], 0) << "irad " << irad;
    EXPECT_EQ(steps[NIGHT_GLOW][COL_QSI], 5) << "irad " << irad;
    EXPECT_EQ(count(r.out, night_warning()), 1u) << "irad " << irad << "\n" << r.out;
    EXPECT_EQ(count(r.out, "nightime"), 1u) << "irad " << irad;
  }
}

TEST(Radiation, NegativeIradRunsLikeIrad1) {
  Scratch one("flat"), negative("flat");
  set_irad(one, 1);
  set_irad(negative, -4);
  ASSERT_EQ(one.run().status, 0);
  ASSERT_EQ(negative.run().status, 0);
  EXPECT_EQ(one.read("point.out"), negative.read("point.out"));
}

TEST(Radiation, OnASlopeTheHorizontalTransmissionScalesTheSlopeIndex) {
  Scratch s("flat");
  set_irad(s, 1);
  s.write("site.dat", "0 1 80000 2 0.1\n20 45 0\n");  // 20 degrees facing north-east
  ASSERT_EQ(s.run().status, 0);
  const Step st = s.steps()[HOUR10];
  EXPECT_GT(std::abs(st[COL_HRI] - HRI10), 0.01f);  // the slope sees another sun
  // tau = 2000 / (HRI0 io), Qsi = tau HRI io, so Qsi / HRI = 2000 / 0.921243 = 2170.98.
  EXPECT_NEAR(st[COL_QSI] / st[COL_HRI], 2170.98f, 0.1f);
}

TEST(Radiation, NetRadiationOptionLeavesTransmissionAndLongwaveAtZero) {
  for (int irad : {3, 7}) {
    Scratch s("flat");
    set_irad(s, irad);
    const RunResult r = s.run();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto steps = s.steps();
    ASSERT_EQ(steps.size(), NSTEP);
    for (int k = 0; k < NSTEP; ++k) {
      EXPECT_EQ(steps[k][COL_ATF], 0) << "irad " << irad << " step " << k;
      EXPECT_EQ(steps[k][COL_QLI], 0) << "irad " << irad << " step " << k;
      EXPECT_EQ(steps[k][COL_QSI], QNET[k]) << "irad " << irad << " step " << k;
    }
    EXPECT_NEAR(steps[HOUR10][COL_HRI], HRI10, 1e-5f);
    EXPECT_EQ(count(r.out, "nightime"), 0u);
  }
}

// The flat fixture's records with their ground heat flux (value 8) replaced.
std::string forcing_with_ground_flux(int iqgopt, const std::string& qg1, const std::string& qg2) {
  std::string text = "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 " + std::to_string(iqgopt) + "\n";
  for (int k = 0; k < NSTEP; ++k) {
    const std::string qg = k == 0 ? qg1 : k == 1 ? qg2 : "2";
    text += "-4 0 2 0.7 10 0 -200 " + qg + " 800\n";
  }
  return text;
}

std::vector<Step> run_with(const std::string& forcing) {
  Scratch s("flat");
  s.write("forcing.dat", forcing);
  const RunResult r = s.run();
  EXPECT_EQ(r.status, 0) << r.err;
  return s.steps();
}

TEST(GroundHeatFlux, MeasuredFluxReplacesTheSiteValueBeforeEachStep) {
  const auto site = run_with(forcing_with_ground_flux(1, "30", "30"));  // value 8 not read
  const auto same = run_with(forcing_with_ground_flux(2, "2", "2"));    // = the site's qg
  const auto more = run_with(forcing_with_ground_flux(2, "30", "2"));
  ASSERT_EQ(site.size(), NSTEP);
  ASSERT_EQ(same.size(), NSTEP);
  ASSERT_EQ(more.size(), NSTEP);
  EXPECT_EQ(site, same);
  // qg enters Q directly: 28 kJ/m2/hr more for one hour of cold snow raises U by
  // about 28 kJ/m2 (the corrector's second flux evaluation sees a slightly warmer pack).
  EXPECT_NEAR(more[0][COL_UB] - site[0][COL_UB], 28, 1);
}

std::string shortest(real v) {
  char text[32];
  // nine digits read back to the same float, seventeen to the same double
  std::snprintf(text, sizeof text, "%.*g", std::numeric_limits<real>::max_digits10, v);
  return text;
}

TEST(GroundHeatFlux, ComputedFluxStartsFromTheSiteValueAndFollowsTave) {
  const auto computed = run_with(forcing_with_ground_flux(3, "30", "30"));
  const auto constant = run_with(forcing_with_ground_flux(1, "30", "30"));
  ASSERT_EQ(computed.size(), NSTEP);
  ASSERT_EQ(constant.size(), NSTEP);
  EXPECT_EQ(computed[0], constant[0]);  // the first step uses the site file's qg = 2
  // The second step's flux: (tg - Tave) kground / de with tg = 2, kground = 4, de = 0.1.
  const real qg2 = (2 - computed[0][COL_TAVE]) * 4 / real(0.1);
  EXPECT_GT(qg2, 100);  // the ground at 2 C under snow at about -2.6 C
  const auto measured = run_with(forcing_with_ground_flux(2, "2", shortest(qg2)));
  ASSERT_EQ(measured.size(), NSTEP);
  EXPECT_EQ(computed[1], measured[1]);
}

}  // namespace

namespace {

// A night of a sensor that reads a little above 0: the first three records
// (2 to 5 h, the sun rises at 6) give 5, 6 and 7 kJ/m2/hr. --night-warnings N
// writes the first N warnings as they always are and then how many there were;
// the output is the same whatever N.
TEST(Radiation, NightWarningsOptionWritesTheFirstFewThenTheirNumber) {
  struct Case {
    const char* args;
    int full;             // warnings written in full
    std::string summary;  // the line at the end; "" for none
  };
  const std::string summary =
      "Warning ! nonzero nighttime incident radiation in 3 steps; the first ";
  const Case cases[] = {
      {"master.txt", 3, ""},
      {"--night-warnings 1 master.txt", 1, summary + "1 written in full (--night-warnings 1)\n"},
      {"master.txt --night-warnings=0", 0, summary + "0 written in full (--night-warnings 0)\n"},
      {"--night-warnings 3 master.txt", 3, ""},
  };
  std::string first_output;
  for (const Case& c : cases) {
    Scratch s("flat");
    set_irad(s, 1);
    for (int k = 1; k <= 3; ++k)
      s.set_line("forcing.dat", k + 2, "-4 0 2 0.7 10 " + std::to_string(k + 4) + " -200 2 800");
    const RunResult r = s.run(c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(count(r.out, "Warning ! you have nonzero nightime\n"), size_t(c.full)) << c.args;
    if (c.full > 0) {
      EXPECT_NE(r.out.find("Warning ! you have nonzero nightime\nincident radiation of 5\nat date "
                           "2003 3 23 2\n"),
                std::string::npos)
          << c.args << "\n"
          << r.out;
    }
    EXPECT_EQ(count(r.out, "incident radiation of 7\n"), c.full == 3 ? 1u : 0u) << c.args;
    if (c.summary.empty()) {
      EXPECT_EQ(r.out.find("nonzero nighttime"), std::string::npos) << c.args << "\n" << r.out;
    } else {
      EXPECT_NE(r.out.find(c.summary + "TOTAL MASS BALANCE ERROR"), std::string::npos)
          << c.args << "\n"
          << r.out;
    }
    if (first_output.empty()) first_output = s.read("point.out");
    EXPECT_EQ(s.read("point.out"), first_output) << c.args;
  }
}

TEST(Radiation, NightWarningsOptionNeedsAWholeNumber) {
  for (const char* value : {"x", "-1", "2.5"}) {
    Scratch s("flat");
    const RunResult r = s.run(std::string("--night-warnings ") + value + " master.txt");
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_EQ(r.err,
              std::string("snowpoint: command line: --night-warnings needs a whole number of "
                          "warnings (0 or more) after it, found \"") +
                  value + "\"\n")
        << value;
  }
}

}  // namespace
