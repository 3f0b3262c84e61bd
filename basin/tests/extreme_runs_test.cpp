// A state that is no longer a number stops the basin run.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "basin_run.hpp"

namespace {

// Snowfall beyond any weather (1e36 m/hr; 1e305 in the 8-byte build) in
// record 3, in a run told to go on with such values (--warn-only), brings cold beyond the range of
// a real into the snow-covered area: its energy content becomes infinite. The run stops there, says
// where and why, and both outputs keep the steps before it, with no value that is not a number.
TEST(NonFiniteState, StopsTheBasinRunAndNamesTheStepAndTheQuantity) {
  const std::string flood = sizeof(SNOW_REAL) == sizeof(float) ? "1e36" : "1e305";
  BasinRun r;
  r.records = {"-5 0.001 2 0.5 8 0 0", "-5 0.001 2 0.5 8 0 0", "-5 " + flood + " 2 0.5 8 0 0",
               "-5 0 2 0.5 8 0 0"};
  r.args = "--warn-only master.dat";  // run on with the impossible precipitation
  EXPECT_NE(r.run(), 0);
  // -inf, or in the 8-byte build -nan: the step's arithmetic overflows first
  const std::string want =
      "snowbasin: forcing.dat line 6: record 3, the step ending 2025-01-15 12 h: the energy "
      "content U is not a finite number (";
  EXPECT_EQ(r.err.substr(0, want.size()), want) << r.err;
  EXPECT_EQ(r.out.find("TOTAL MASS BALANCE ERROR"), std::string::npos) << r.out;
  EXPECT_EQ(r.main.size(), 2u);
  for (const char* file : {"main.out", "detail.out"}) {
    const std::string text = slurp(r.dir / file);
    EXPECT_EQ(text.find("nan"), std::string::npos) << file;
    EXPECT_EQ(text.find("inf"), std::string::npos) << file;
  }
}

// `text` with its line `line` (1-based) replaced.
std::string replaced_line(const std::string& text, int line, const std::string& replacement) {
  std::istringstream in(text);
  std::string out, l;
  for (int k = 1; std::getline(in, l); ++k) out += (k == line ? replacement : l) + "\n";
  return out;
}

// Every value of the file a finite number, and the Tave and Ts of every core
// record (22 values) of the detailed file at or above absolute zero.
int impossible_values(const fs::path& file) {
  std::ifstream in(file);
  int bad = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> v;
    for (std::string w; words >> w;) v.push_back(std::strtod(w.c_str(), nullptr));
    for (double x : v) bad += !std::isfinite(x);
    if (v.size() == 22) bad += !(v[13] >= -273.15) + !(v[14] >= -273.15);
  }
  return bad;
}

// Runs that once ended with status 0 and the basin's air, or its snow, colder
// than absolute zero, or a value that is no number in an output. A lapse rate
// that takes every station temperature beyond the possible ones is refused at
// start-up, and a sub-step's lapsed air beyond them stops the run at its
// record as a forcing value would; what the run wrote is finite and no
// temperature in it is below -273.15 C.
TEST(ImpossibleNumbers, NoLapsedAirOrTemperatureBeyondThePossible) {
  const std::string snow = "0 0.1 0 0 0 0.1 1 1 0 0 0";
  const std::string scorching = sizeof(SNOW_REAL) == sizeof(float) ? "1e30" : "1e80";
  struct Case {
    const char* what;
    std::function<void(BasinRun&)> setup;
    std::string err;  // a part of standard error
  };
  const auto lapse = [](const std::string& rate) {
    return [rate](BasinRun& r) {
      std::string& site = r.files["site.dat"];
      site = replaced_line(site, 2, "2600.0  mean basin elevation, m");
      site = replaced_line(site, 7, rate + "  lapse rate, C/m");
    };
  };
  const std::vector<Case> cases = {
      // 600 m above the station at 1 C/m: 600 C colder, wider than -100..70
      {"a lapse rate of 1 C/m", lapse("1.0"),
       "site.dat line 7: lapse rate (value 7) = 1 C per m over 600 m from the station to the basin "
       "shifts the air by -600 C: no station air within -100..70 C gives basin air within them"},
      // 600 m at 0.15 C/m: -20 - 90 = -110 C, below the coldest possible
      {"station air at -20 C lapsed to -110 C",
       [lapse](BasinRun& r) {
         lapse("0.15")(r);
         r.records = repeat("-20 0 3 0.72 8 0 0", 48);
       },
       "forcing.dat line 4: record 1: air temperature lapsed to the basin -110 is outside "
       "-100..70 C, which no weather gives"},
      {"ground heat flux -1e30",
       [](BasinRun& r) { r.files["param.dat"] = replaced_line(r.files["param.dat"], 24, "-1e30"); },
       "param.dat line 24: qg (value 24) = -1e+30: the ground heat flux must be within -3000 to "
       "3000 kJ/m2/hr"},
      {"air at 1e30 C with --warn-only",
       [scorching](BasinRun& r) {
         r.args = "--warn-only master.dat";
         r.records = {"-5 0 3 0.72 8 0 0", scorching + " 0 3 0.72 8 0 0"};
       },
       // inf, or nan where the sub-step's humidity, the station's vapour pressure over an
       // infinite saturation pressure, makes the air's vapour pressure inf x 0
       "forcing.dat line 5: record 2, the step ending 2025-01-15 11 h: the incoming longwave Qli "
       "is not a finite number ("},
  };
  for (const Case& c : cases) {
    BasinRun r;
    r.state = snow;
    r.records = {"-5 0 3 0.72 8 0 0"};
    c.setup(r);
    r.run();
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("snowbasin: " + c.err), std::string::npos) << c.what << ": " << r.err;
    for (const char* file : {"main.out", "detail.out"}) {
      if (r.exists(file)) {
        EXPECT_EQ(impossible_values(r.dir / file), 0) << c.what << ": " << file;
      }
    }
  }
}

}  // namespace
