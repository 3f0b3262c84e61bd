// Runs at the edges: air far colder than the range of the vapour-pressure
// polynomials, and a state that is no longer a number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"

namespace {

// A month of polar night at -65 C over 0.3 m of snow at -40 C, with the
// longwave estimated from the air's vapour pressure (irad 0). The pack cools
// towards the air and keeps its water: a month of frost or sublimation at
// these vapour pressures (about 1 Pa) moves well under a millimetre.
TEST(ColdAir, AMonthAtMinus65StaysFiniteAndPlausible) {
  Scratch s("flat");
  // U = -40 (1000 * 0.3 * 2.09 + 1700 * 0.1 * 2.09) = -39308 kJ/m2
  std::string text = "1 1 2003 0 1 -39308 0.3 0 -40\n0 4 1\n";
  for (int k = 0; k < 31 * 24; ++k) text += "-65 0 2 0.7 5 0 -100 2 300\n";
  s.write("forcing.dat", text);
  s.write("site.dat", "0 1 80000 2 0.1\n0 0 70\n");  // 70 N: no sun in January
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto steps = s.steps();
  ASSERT_EQ(steps.size(), 31u * 24);
  int bad = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& st = steps[k];
    bool ok = true;
    for (real v : st) ok = ok && std::isfinite(v);
    // between the start and the air; the surface down to a little below the air
    ok = ok && st[COL_TAVE] <= -40 && st[COL_TAVE] >= -70;
    ok = ok && st[COL_TS] <= -40 && st[COL_TS] >= -80;
    // sigma 208.15^4 = 389 kJ/m2/hr from a black sky at air temperature
    ok = ok && st[COL_QLI] > 150 && st[COL_QLI] < 389;
    if (!ok && ++bad <= 3)
      ADD_FAILURE() << "step " << k + 1 << ": Tave " << st[COL_TAVE] << ", Ts " << st[COL_TS]
                    << ", Qli " << st[COL_QLI];
  }
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(steps.back()[COL_SWE], 0.3, 1e-3);
  EXPECT_LT(std::fabs(steps.back()[COL_CUME]), 1e-3);
  EXPECT_LT(steps.back()[COL_TAVE], -60);  // a month brings the pack close to the air
}

// A fortnight of daily steps in April (the example season's forcing averaged
// over each day): a cold pack of 0.53 m at -6.3 C, then two warm, windy days
// with 30 mm of rain each. A day brings some 43 MJ/m2 at most, which melts no
// more than 0.13 m: the pack keeps most of its water and no colder than the
// coldest air. (Integrated in one step each, the first rainy day drained the
// whole pack with more latent heat than it held: ground at -461 C.)
TEST(LongSteps, DailyStepsOfAWarmRainOnAColdPackStayPhysical) {
  Scratch s("daily");
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto steps = s.steps();
  ASSERT_EQ(steps.size(), 14u);
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_GE(steps[k][COL_TAVE], -10) << "day " << k + 1;
    EXPECT_LE(steps[k][COL_TAVE], 0) << "day " << k + 1;
    EXPECT_GT(steps[k][COL_SWE], 0.5327 - 2 * 0.13) << "day " << k + 1;
    EXPECT_LT(std::fabs(steps[k][COL_MASSERROR]), 1e-6) << "day " << k + 1;
  }
  // The rainy days are integrated in parts, and the run's last line says so.
  const size_t at = r.out.rfind("\nIntegration: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  int divided = 0, steps_counted = 0, closed = -1;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "\nIntegration: %d of %d steps divided", &divided,
                        &steps_counted),
            2)
      << r.out;
  EXPECT_EQ(steps_counted, 14);
  EXPECT_GE(divided, 1);
  EXPECT_LE(divided, 14);
  ASSERT_EQ(
      std::sscanf(r.out.c_str() + r.out.find(";", at), "; %d ended by the melt closure", &closed),
      1);
  EXPECT_GE(closed, 0);
  EXPECT_LE(closed, divided);
}

// Twelve cold, dry hours change the pack by tens of kJ/m2 each: every step
// settles whole, and the run's end says so after the mass balance.
TEST(LongSteps, TheRunsEndCountsTheStepsItDivided) {
  Scratch s("flat");
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string last = "\nIntegration: 0 of 12 steps divided; 0 ended by the melt closure\n";
  ASSERT_GE(r.out.size(), last.size());
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR = "), std::string::npos);
}

// Precipitation beyond any weather (1e36 m/hr; 1e305 in the 8-byte build)
// in record 4, in a run told to go on with such values (--warn-only), gives
// heat beyond the range of a real: the energy content becomes infinite. The run stops there, says
// where and why, and the output keeps the three steps before and the input record of the fourth,
// with no value that is not a number.
TEST(NonFiniteState, StopsTheRunAndNamesTheStepAndTheQuantity) {
  const std::string flood = sizeof(SNOW_REAL) == sizeof(float) ? "1e36" : "1e305";
  Scratch s("flat");
  std::string text = "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n";
  for (int k = 1; k <= 6; ++k)
    text += std::string("-4 ") + (k == 4 ? flood : "0") + " 2 0.7 10 0 -200 2 800\n";
  s.write("forcing.dat", text);
  const RunResult r = s.run("--warn-only master.txt");
  EXPECT_NE(r.status, 0);
  // -inf, or in the 8-byte build -nan: the step's arithmetic overflows first
  const std::string want =
      "snowpoint: forcing.dat line 6: record 4, the step ending 2003-03-23 6 h: the energy content "
      "U is not a finite number (";
  EXPECT_EQ(r.err.substr(0, want.size()), want) << r.err;
  EXPECT_EQ(r.out.find("TOTAL MASS BALANCE ERROR"), std::string::npos) << r.out;
  const std::vector<std::string> lines = s.output_lines();
  ASSERT_EQ(lines.size(), 3u * 3 + 1);
  EXPECT_EQ(lines.back().rfind("2003 3 23 6 ", 0), 0u) << lines.back();
  for (const std::string& line : lines)
    for (real v : numbers(line)) EXPECT_TRUE(std::isfinite(v)) << line;
}

std::string example_file(const std::string& name) {
  std::ifstream in(std::filesystem::path(EXAMPLE) / name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example's parameter, site and coefficient files, with parameter
// `line` (1-based, one a line) set to `value` when line > 0.
void example_inputs(const Scratch& s, int line = 0, const std::string& value = "") {
  s.write("param.dat", example_file("param.dat"));
  s.write("site.dat", example_file("site.dat"));
  s.write("coef.dat", example_file("coef.dat"));
  if (line > 0) s.set_line("param.dat", line, value);
}

// n hourly records of `record` from 1 January 2010 over bare ground.
void bare_ground(const Scratch& s, int n, const std::string& record) {
  std::string text = "1 1 2010 0 1 0 0 0 -9999\n0 4 1\n";
  for (int k = 0; k < n; ++k) text += record + "\n";
  s.write("forcing.dat", text);
}

// The example season (1 October 2010 to 30 June 2011, hourly), every air
// temperature `ta` (as generated when ""), from the header `header` when one
// is given.
void example_season(const Scratch& s, const std::string& ta, const std::string& header = "",
                    const std::string& rh = "") {
  ASSERT_EQ(s.run_program(MAKE_POINT_FORCING, "forcing.dat").status, 0);
  std::istringstream in(s.read("forcing.dat"));
  std::string text;
  int k = 0;
  for (std::string line; std::getline(in, line); ++k) {
    if (k == 0 && !header.empty()) line = header;
    if (k >= 2) {
      std::istringstream words(line);
      std::vector<std::string> v;
      for (std::string w; words >> w;) v.push_back(w);
      if (!ta.empty()) v[0] = ta;
      if (!rh.empty()) v[3] = rh;
      line.clear();
      for (const std::string& w : v) line += w + " ";
    }
    text += line + "\n";
  }
  s.write("forcing.dat", text);
}

// Runs that once ended with status 0 and temperatures below absolute zero,
// or a value that is no number in the output. A step whose state would be
// colder than absolute zero even in 1/64 of it stops the run, naming the
// record, the step and the quantity; a site value beyond any physics is
// refused at start-up. Whatever the run did, every value it wrote is a finite
// number and no temperature is below -273.15 C.
TEST(ImpossibleNumbers, NoTemperatureBelowAbsoluteZeroAndNoValueThatIsNoNumber) {
  // Colder than absolute zero, or, on the way there, far colder than both the
  // air and the surface: either stops the run.
  const std::string beyond = ": the average snow temperature Tave falls ";
  const std::string colder =
      ": the average snow temperature Tave falls more than 20 K below both the air and the surface "
      "(";
  // air hot enough that its longwave emission is beyond the range of a real
  const std::string scorching = sizeof(SNOW_REAL) == sizeof(float) ? "1e30" : "1e80";
  struct Case {
    const char* what;
    std::function<void(const Scratch&)> setup;
    std::string err;  // a part of standard error
    const char* args = "master.txt";
  };
  const std::vector<Case> cases = {
      {"bare ground under air at -86 C",
       [](const Scratch& s) {
         example_inputs(s);
         bare_ground(s, 120, "-86 0 3 0.72 8 0 0 2 943");
       },
       beyond},
      // a ground layer of 2 cm holds 71 kJ/m2/K: the corrector's 2000 kJ/m2 are 28 K
      {"-60 C over a ground layer of 2 cm",
       [](const Scratch& s) {
         example_inputs(s, 11, "0.02");
         bare_ground(s, 240, "-60 0 3 0.72 8 0 0 2 943");
       },
       beyond},
      // the surface draws from the 2 cm more than they hold: -104 C under air at -40 C
      {"-40 C over a ground layer of 2 cm",
       [](const Scratch& s) {
         example_inputs(s, 11, "0.02");
         bare_ground(s, 240, "-40 0 3 0.72 8 0 0 2 943");
       },
       colder},
      // a ground layer of 1.7 kJ/m2/K: -256 C in the example season
      {"the example season with cg 0.01",
       [](const Scratch& s) {
         example_inputs(s, 4, "0.01");
         example_season(s, "");
       },
       colder},
      {"the example season with cg 1e-30",
       [](const Scratch& s) {
         example_inputs(s, 4, "1e-30");
         example_season(s, "5");
       },
       beyond},
      {"the example season with kground 1e-30",
       [](const Scratch& s) {
         example_inputs(s, 16, "1e-30");
         example_season(s, "-5");
       },
       beyond},
      {"the example season at -86 C",
       [](const Scratch& s) {
         example_inputs(s);
         example_season(s, "-86");
       },
       beyond},
      {"the example season at +69 C on bare ground",
       [](const Scratch& s) {
         example_inputs(s);
         example_season(s, "69", "10 1 2010 0 1 0 0 0 -9999");
       },
       beyond},
      {"the example season at +70 C and relative humidity 1.5 on bare ground",
       [](const Scratch& s) {
         example_inputs(s);
         example_season(s, "70", "10 1 2010 0 1 0 0 0 -9999", "1.5");
       },
       beyond},
      {"site qg -1e30", [](const Scratch& s) { s.set_line("site.dat", 1, "0 1 80000 -1e30 0.1"); },
       "site.dat line 1: qg (value 4) = -1e+30: the ground heat flux must be within -3000 to "
       "3000 kJ/m2/hr"},
      {"air at 1e30 C with --warn-only",
       [scorching](const Scratch& s) {
         s.set_line("forcing.dat", 5, scorching + " 0 2 0.7 10 0 -200 2 800");
       },
       "forcing.dat line 5: record 3, the step ending 2003-03-23 5 h: the incoming longwave Qli "
       "is not a finite number (inf)",
       "--warn-only master.txt"},
  };
  for (const Case& c : cases) {
    Scratch s("flat");
    c.setup(s);
    const RunResult r = s.run(c.args);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    if (!s.exists("point.out")) continue;
    int bad = 0;
    for (const std::string& line : s.output_lines()) {
      const std::vector<real> v = numbers(line);
      for (real x : v) bad += !std::isfinite(x);
      if (v.size() == 22) bad += !(v[13] >= -273.15f) + !(v[14] >= -273.15f);  // Tave, Ts
    }
    EXPECT_EQ(bad, 0) << c.what;
  }
}

// Runs close to those above that the bounds leave alone: air at -40 C over the
// example's ground layer of 0.1 m (355 kJ/m2/K), and the example season with
// cg at the low end of its usual range.
TEST(ImpossibleNumbers, PlausibleRunsAtTheEdgesRunToTheirEnd) {
  struct Case {
    const char* what;
    std::function<void(const Scratch&)> setup;
    size_t steps;
  };
  const std::vector<Case> cases = {
      {"-40 C over bare ground",
       [](const Scratch& s) {
         example_inputs(s);
         bare_ground(s, 240, "-40 0 3 0.72 8 0 0 2 943");
       },
       240},
      {"the example season with cg 0.5",
       [](const Scratch& s) {
         example_inputs(s, 4, "0.5");
         example_season(s, "");
       },
       6552},
  };
  for (const Case& c : cases) {
    Scratch s("flat");
    c.setup(s);
    const RunResult r = s.run();
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(s.steps().size(), c.steps) << c.what;
  }
}

}  // namespace
