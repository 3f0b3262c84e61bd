// A state that is no longer a number stops the basin run.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
