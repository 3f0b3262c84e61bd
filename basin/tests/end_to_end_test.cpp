// snowbasin run on small fixture folders: what a user checks of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "basin_run.hpp"

namespace {

TEST(SnowbasinRun, BareBasinWithoutPrecipitationWritesOnlyMainRecords) {
  BasinRun r;
  r.records = repeat("10 0 2 0.5 8 0 0", 5);
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_EQ(r.main.size(), 5u);
  for (const auto& row : r.main) {
    ASSERT_EQ(row.size(), size_t(NMAINCOL));
    EXPECT_EQ(row[M_SWI], 0);
    EXPECT_EQ(row[M_AFS], 0);
    EXPECT_EQ(row[M_BAW], 0);
  }
  // Stamped with the end of each step: 15 January 2025, 10 h to 14 h.
  EXPECT_EQ(r.main[0][M_YEAR], 2025);
  EXPECT_EQ(r.main[0][M_DAY], 15);
  EXPECT_EQ(r.main[0][M_HOUR], 10);
  EXPECT_EQ(r.main[4][M_HOUR], 14);
  EXPECT_TRUE(r.detail.empty());
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR = 0"), std::string::npos) << r.out;
}

TEST(SnowbasinRun, WarmRainOnABareBasinRunsOff) {
  BasinRun r;
  r.records = repeat("12 0.002 2 0.8 6 0 0", 3);
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_EQ(r.main.size(), 3u);
  EXPECT_NEAR(r.main[2][M_SWI], 0.002, 1e-9);
  EXPECT_NEAR(r.main[2][M_CUMP], 0.006, 1e-9);
  EXPECT_NEAR(r.main[2][M_CUMMR], 0.006, 1e-9);
  EXPECT_EQ(r.main[2][M_ERR], 0);
  EXPECT_TRUE(r.detail.empty());
}

TEST(SnowbasinRun, SnowfallOnAPartlyCoveredBasinCoversIt) {
  // BAW 0.3 on 0.8 of the basin, Wmax 0.5, on the curve (meltflag 1); it snows at -8 C.
  BasinRun r;
  r.state = "-5 0.3 0 0 0 0.5 0.8 1 0 0 0";
  r.records = repeat("-8 0.005 2 0.9 4 0 0", 2);
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_EQ(r.main.size(), 2u);
  const auto& first = r.main[0];
  EXPECT_EQ(first[M_MELTFLAG], 0);
  EXPECT_FLOAT_EQ(first[M_WTGT], 0.3);
  EXPECT_FLOAT_EQ(first[M_AFTGT], 0.8);
  EXPECT_EQ(first[M_AFRAC], 1);
  EXPECT_GT(first[M_BAW], 0.304);
  EXPECT_EQ(first[M_WTGTMAX], first[M_BAW]);
  EXPECT_EQ(first[M_WMAX], 0.5);
  EXPECT_NEAR(first[M_CUMP], 0.005, 1e-9);
  // The second step works on the mass-weighted depth and keeps the fresh-snow state.
  EXPECT_EQ(r.main[1][M_MELTFLAG], 0);
  EXPECT_GT(r.main[1][M_BAW], first[M_BAW]);
  EXPECT_LT(std::abs(mass_error(r.out)), 1e-6) << r.out;
  // One 44-value group per step: records A, B, C on lines of their own.
  ASSERT_EQ(r.detail.size(), 6u);
  EXPECT_EQ(r.detail[0].size() + r.detail[1].size() + r.detail[2].size(), 44u);
}

TEST(SnowbasinRun, SnowfallMultiplierCountsInTheMassBalance) {
  BasinRun r;
  std::string param = r.files["param.dat"];
  param.replace(param.find("1.0     snowfall multiplier"), 3, "1.2");
  r.files["param.dat"] = param;
  r.nsub = 4;
  r.records = repeat("-10 0.002 3 0.7 8 0 0", 24);
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_EQ(r.main.size(), 24u);
  // 24 h of 0.002 m/hr all snow, multiplied by 1.2.
  EXPECT_NEAR(r.main[23][M_CUMP], 0.0576, 1e-6);
  EXPECT_LT(std::abs(mass_error(r.out)), 1e-6) << r.out;
}

TEST(SnowbasinRun, SubStepsWriteOneGroupEach) {
  struct Case {
    int32_t nsub;
    size_t groups;
  };
  for (auto [nsub, groups] : {Case{1, 3}, {4, 12}}) {
    BasinRun r;
    r.nsub = nsub;
    r.state = "-2 0.2 0 0 0 0.2 1 1 0 0 0";
    r.records = repeat("-3 0 2 0.7 10 0 0", 3);
    ASSERT_EQ(r.run(), 0) << r.err;
    ASSERT_EQ(r.detail.size(), 3 * groups) << "nsub " << nsub;
    // Sub-step clock: the end of each sub-step, 9 h + k/nsub h.
    EXPECT_NEAR(r.detail[0][A_HOUR], 9 + 1.0 / nsub, 1e-6) << "nsub " << nsub;
    // One sub-step takes the station temperature; four add the diurnal cycle,
    // 5 sin(2 pi (0.125 - 0 h)/24) above it in the first quarter hour after 9 h.
    const double want = nsub == 1 ? -3 : -3 + 5 * std::sin(6.283185 * 0.125 / 24);
    EXPECT_NEAR(r.detail[0][A_TA], want, 1e-5) << "nsub " << nsub;
  }
}

TEST(SnowbasinRun, EachRadiationOptionFeedsTheCore) {
  // A snow-covered basin at noon, flat: HRI0 = HRI.
  struct Case {
    int32_t irad;
    const char* what;
  };
  for (auto [irad, what] : {Case{0, "estimated"}, {1, "measured shortwave"}, {2, "net"}}) {
    BasinRun r;
    r.irad = irad;
    r.header = "1 15 2025 12 1";
    r.state = "-2 0.2 0 0 0 0.2 1 1 0 0 0";
    r.records = {"-3 0 2 0.7 10 400 -30"};
    ASSERT_EQ(r.run(), 0) << what << r.err;
    ASSERT_EQ(r.detail.size(), 3u) << what;
    const auto& a = r.detail[0];
    ASSERT_GT(a[A_HRI], 0) << what;
    if (irad == 0) {
      EXPECT_NEAR(a[A_QSI], a[A_ATF] * 4914 * a[A_HRI], 0.01) << what;
    } else if (irad == 1) {
      EXPECT_NEAR(a[A_QSI], 400, 1e-3) << what;  // below 0.9 of the horizontal sun
    } else {
      EXPECT_EQ(a[A_ATF], 0) << what;
      EXPECT_EQ(a[A_QSI], -30) << what;
      EXPECT_EQ(a[A_QLI], -30) << what;
    }
    if (irad < 2) {
      EXPECT_GT(a[A_QLI], 500) << what;  // longwave estimated
    }
  }
}

TEST(SnowbasinRun, SkippedRecordsAdvanceTheClockAcrossTheMonth) {
  // Eight-value records; the eighth is ignored.
  BasinRun r;
  r.layout = 2;
  r.header = "1 31 2025 22 1";
  r.nskip = 3;
  r.records = repeat("10 0 2 0.5 8 0 0 99", 5);
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_EQ(r.main.size(), 2u);
  // 31 January 22 h + 3 h skipped, then the first step's end: 1 February 2 h.
  EXPECT_EQ(r.main[0][M_MONTH], 2);
  EXPECT_EQ(r.main[0][M_DAY], 1);
  EXPECT_EQ(r.main[0][M_HOUR], 2);
}

TEST(SnowbasinRun, OutputSwitchOffLeavesBothFilesEmpty) {
  BasinRun r;
  r.output = 0;
  r.state = "-2 0.2 0 0 0 0.2 1 1 0 0 0";
  r.records = repeat("-3 0 2 0.7 10 0 0", 3);
  ASSERT_EQ(r.run(), 0) << r.err;
  EXPECT_TRUE(r.exists("main.out"));
  EXPECT_TRUE(r.exists("detail.out"));
  EXPECT_TRUE(r.main.empty());
  EXPECT_TRUE(r.detail.empty());
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR ="), std::string::npos);
}

TEST(SnowbasinRun, PromptsForTheMasterFileWithoutAnArgument) {
  BasinRun r;
  r.records = repeat("10 0 2 0.5 8 0 0", 2);
  ASSERT_EQ(r.run(true), 0) << r.err;
  EXPECT_EQ(r.out.rfind("give filename of input files\n", 0), 0u) << r.out;
  EXPECT_EQ(r.main.size(), 2u);

  BasinRun given;
  given.records = r.records;
  ASSERT_EQ(given.run(), 0);
  EXPECT_EQ(given.out.find("give filename"), std::string::npos);
}

// Bad input found at start-up: a message naming the file and where, a
// non-zero status, and no output file created.
TEST(SnowbasinRun, StartUpErrorsNameTheFileAndCreateNoOutput) {
  struct Case {
    const char* what;
    const char* file;  // file replaced ("" for none)
    const char* text;
    const char* header;
    const char* message;
  };
  const char* good = "1 15 2025 9 1";
  const Case cases[] = {
      {"missing parameter file", "", "", good, "param.dat"},
      {"short parameter file", "param.dat", "3\n-1\n0.99\n", good,
       "param.dat line 4: the file ends before value 4 of 25"},
      {"unreadable site value", "site.dat", "0\nhigh\n", good, "site.dat line 2"},
      {"curve without points", "curve.dat", "\n\n", good,
       "curve.dat: holds no depletion-curve point"},
      {"curve ratios not increasing", "curve.dat", "0 0\n0.5 0.6\n0.5 0.7\n1 1\n", good,
       "curve.dat line 3: depletion-curve ratio 0.5 does not increase"},
      {"zero time step", "", "", "1 15 2025 9 0",
       "forcing.dat line 1: time step dt must be above 0"},
      {"time step over a day", "", "", "1 15 2025 9 48",
       "gives nstepday = INT(24/dt*nsub) below 1"},
      {"month 13", "", "", "13 15 2025 9 1", "forcing.dat line 1: month must be 1 to 12"},
      {"header cut short", "", "", "1 15 2025", "forcing.dat"},
  };
  for (const Case& c : cases) {
    BasinRun r;
    r.header = c.header;
    if (std::string(c.what) == "missing parameter file") r.files.erase("param.dat");
    if (*c.file) r.files[c.file] = c.text;
    r.records = repeat("10 0 2 0.5 8 0 0", 2);
    if (std::string(c.what) == "header cut short") {
      r.files["forcing.dat"] = std::string(c.header) + "\n";
    }
    EXPECT_NE(r.run(), 0) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.rfind("snowbasin: ", 0), 0u) << c.what << ": " << r.err;
    EXPECT_FALSE(r.exists("main.out")) << c.what;
    EXPECT_FALSE(r.exists("detail.out")) << c.what;
  }
}

TEST(SnowbasinRun, NsubBelowOneIsRejected) {
  BasinRun r;
  r.nsub = 0;
  EXPECT_NE(r.run(), 0);
  EXPECT_NE(r.err.find("master.dat line 10: nsub must be at least 1, found 0"), std::string::npos)
      << r.err;
  EXPECT_FALSE(r.exists("main.out"));
}

TEST(SnowbasinRun, SkipPhaseEndingEarlyIsAnError) {
  BasinRun r;
  r.nskip = 4;
  r.records = repeat("10 0 2 0.5 8 0 0", 2);
  EXPECT_NE(r.run(), 0);
  EXPECT_NE(r.err.find("the file ends in skipped record 3 of 4"), std::string::npos) << r.err;
  EXPECT_FALSE(r.exists("main.out"));
}

// A bad forcing record stops the run with the file, line and record, and the
// records before it stay written.
TEST(SnowbasinRun, BadForcingRecordStopsAndKeepsWhatWasWritten) {
  struct Case {
    std::string record, message;
  };
  // a number beyond the largest real of the build (of type SNOW_REAL)
  const std::string beyond = sizeof(SNOW_REAL) == sizeof(float) ? "1e39" : "1e309";
  const Case cases[] = {
      {"10 0 2 0 8 0 0",
       "forcing.dat line 6: record 3: relative humidity must be above 0 for a dew point, found 0"},
      {"10 0 2 -0.2 8 0 0", "record 3: relative humidity must be above 0"},
      {"10 " + beyond + " 2 0.5 8 0 0",
       "forcing.dat line 6: record 3: real number out of range: \"" + beyond + "\""},
      {"10 0 2 0.5 nan 0 0", "forcing.dat line 6: record 3: expected a real number, found \"nan\""},
  };
  for (const Case& c : cases) {
    BasinRun r;
    r.records = {"10 0 2 0.5 8 0 0", "10 0 2 0.5 8 0 0", c.record, "10 0 2 0.5 8 0 0"};
    EXPECT_NE(r.run(), 0) << c.record;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.record << ": " << r.err;
    EXPECT_EQ(r.main.size(), 2u) << c.record;
  }
}

// The example's basin on the example generator's forcing, with four
// sub-steps; `output` 1 writes the outputs, `days` is the generator's
// argument ("" for its season).
void example_run(BasinRun& r, const std::string& output, const std::string& days) {
  for (const char* f : {"param.dat", "site.dat", "coef.dat", "curve.dat"})
    r.files[f] = slurp(fs::path(BASIN_EXAMPLE_DIR) / f);
  r.files["master.dat"] =
      "forcing.dat\nmain.out\ndetail.out\nparam.dat\nsite.dat\ncoef.dat\ncurve.dat\n0\n" + output +
      "\n4\n1\n0\n";
  const testing_support::Folder gen;
  ASSERT_EQ(gen.shell(MAKE_BASIN_FORCING_BIN " forcing.dat " + days).status, 0);
  r.files["forcing.dat"] = gen.read("forcing.dat");
  ASSERT_EQ(r.run(), 0) << r.err;
}

// The example season: snow accumulates over the winter, melts out in spring,
// and the basin's water balance closes to well below 1e-5 m.
TEST(SnowbasinExample, SeasonAccumulatesMeltsOutAndConservesMass) {
  BasinRun r;
  ASSERT_NO_FATAL_FAILURE(example_run(r, "1", ""));
  ASSERT_EQ(r.main.size(), 273u * 24);  // 1 October to 30 June, hourly
  double peak = 0;
  for (const auto& row : r.main) peak = std::max(peak, row[M_BAW]);
  EXPECT_GT(peak, 0.3);
  EXPECT_LT(r.main.back()[M_BAW], 0.001);
  EXPECT_LT(std::abs(mass_error(r.out)), 1e-5) << r.out;
}

// Thirty years of hourly records with four sub-steps: the basin's water
// balance still closes to well below 1e-4 m (each season melts out, often in
// rain, on a curve whose last patches shrink with the store).
TEST(SnowbasinExample, ThirtyYearsCloseTheirWaterBalance) {
  BasinRun r;
  ASSERT_NO_FATAL_FAILURE(example_run(r, "0", "10957"));
  EXPECT_LT(std::abs(mass_error(r.out)), 1e-5) << r.out;
}

TEST(SnowbasinRun, ForcingEndingInsideARecordEndsTheRunNormally) {
  BasinRun r;
  r.records = {"10 0 2 0.5 8 0 0", "10 0 2"};
  ASSERT_EQ(r.run(), 0) << r.err;
  EXPECT_EQ(r.main.size(), 1u);
}

}  // namespace

namespace {

// Values that no weather gives, in a run that warns only: one console line per
// kind at the end of the run, naming the file, the first such record, its
// value and how many records had one; the run goes on with the values as given.
TEST(SnowbasinRun, ImpossibleForcingValuesAreReportedOncePerKind) {
  struct Case {
    const char* what;
    int32_t irad;
    std::vector<std::string> records;
    const char* warning;  // "" for none
  };
  const std::string ok = "10 0 2 0.5 8 0 0";
  const Case cases[] = {
      {"humidity in percent",
       0,
       {ok, "10 0 2 85 8 0 0", "10 0 2 90 8 0 0"},
       "Warning ! forcing.dat: relative humidity outside 0..1.05 in record 2 (line 5), value 85, "
       "and in 1 later record; the run used the values as given"},
      {"humidity at the bound", 0, {"10 0 2 1.05 8 0 0"}, ""},
      {"negative precipitation",
       0,
       {"10 -9999 2 0.5 8 0 0", ok},
       "Warning ! forcing.dat: precipitation below 0 in record 1 (line 4), value -9999, "
       "and in 0 later records; the run used the values as given"},
      {"air temperature too hot",
       0,
       {ok, ok, "75 0 2 0.5 8 0 0"},
       "Warning ! forcing.dat: air temperature outside -90..60 C in record 3 (line 6), value 75, "
       "and in 0 later records; the run used the values as given"},
      {"air temperature too cold",
       0,
       {"-90.5 0 2 0.5 8 0 0", "-100 0 2 0.5 8 0 0"},
       "Warning ! forcing.dat: air temperature outside -90..60 C in record 1 (line 4), value "
       "-90.5, "
       "and in 1 later record; the run used the values as given"},
      {"measured shortwave",
       1,
       {ok, "10 0 2 0.5 8 -9999 0"},
       "Warning ! forcing.dat: measured shortwave below -10 kJ/m2/hr in record 2 (line 5), "
       "value -9999, and in 0 later records; the run used the values as given"},
      {"shortwave not used", 0, {"10 0 2 0.5 8 -9999 0"}, ""},
      {"measured net radiation",
       2,
       {"10 0 2 0.5 8 0 -9999"},
       "Warning ! forcing.dat: measured net radiation below -1155 kJ/m2/hr in record 1 (line 4), "
       "value -9999, and in 0 later records; the run used the values as given"},
      {"a clear night's net radiation", 2, {"10 0 2 0.5 8 0 -400"}, ""},
  };
  for (const Case& c : cases) {
    BasinRun r;
    r.args = "--warn-only master.dat";
    r.irad = c.irad;
    r.records = c.records;
    ASSERT_EQ(r.run(), 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.main.size(), c.records.size()) << c.what;
    if (*c.warning) {
      // The warning comes before the final line.
      EXPECT_NE(r.out.find(std::string(c.warning) + "\nTOTAL MASS BALANCE ERROR ="),
                std::string::npos)
          << c.what << ": " << r.out;
    } else {
      EXPECT_EQ(r.out.find("Warning ! forcing.dat"), std::string::npos) << c.what << ": " << r.out;
    }
  }
}

// A run that warns only and stops still reports the impossible values met before it.
TEST(SnowbasinRun, ImpossibleValuesAreReportedWhenTheRunStops) {
  BasinRun r;
  r.args = "--warn-only master.dat";
  r.records = {"10 0 2 0.5 8 0 0", "10 0 2 85 8 0 0", "10 0 2 0 8 0 0"};
  EXPECT_EQ(r.run(), 1);
  EXPECT_NE(r.out.find("Warning ! forcing.dat: relative humidity outside 0..1.05 in record 2 (line "
                       "5), value 85"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("record 3: relative humidity must be above 0"), std::string::npos) << r.err;
  EXPECT_EQ(r.main.size(), 2u);
}

}  // namespace

namespace {

// Three night hours of a shortwave sensor reading 5 kJ/m2/hr over snow:
// --night-warnings 1 writes the first warning in full and then their number.
TEST(SnowbasinRun, NightWarningsOptionWritesTheFirstFewThenTheirNumber) {
  BasinRun r;
  r.irad = 1;
  r.header = "1 15 2025 0 1";
  r.state = "0 0.1 0 0 0 0.1 1 1 0 0 0";
  r.records = repeat("-5 0 2 0.5 8 5 0", 3);
  r.args = "--night-warnings 1 master.dat";
  ASSERT_EQ(r.run(), 0) << r.err;
  size_t full = 0;
  for (size_t at = r.out.find("Warning ! you have nonzero nightime\n"); at != std::string::npos;
       at = r.out.find("Warning ! you have nonzero nightime\n", at + 1))
    ++full;
  EXPECT_EQ(full, 1u) << r.out;
  EXPECT_NE(r.out.find("Warning ! you have nonzero nightime\nincident radiation of 5\nat date "
                       "2025 1 15 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Warning ! nonzero nighttime incident radiation in 3 steps; the first 1 "
                       "written in full (--night-warnings 1)\nTOTAL MASS BALANCE ERROR"),
            std::string::npos)
      << r.out;
}

}  // namespace
