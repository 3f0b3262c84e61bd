// The example season of examples/point: it runs, keeps its mass balance, and
// its snowpack builds through the winter and melts out in spring.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "snowpoint_run.hpp"

namespace {

TEST(ExampleSeason, BuildsAndMeltsASnowpackWithoutLosingMass) {
  Scratch s("");
  for (const char* file : {"master.txt", "param.dat", "site.dat", "coef.dat"})
    s.copy_in(std::filesystem::path(EXAMPLE) / file);
  std::filesystem::create_directories(s.dir() / "out");
  ASSERT_EQ(s.run_program(MAKE_POINT_FORCING, "out/forcing.dat").status, 0);
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto steps = s.steps("out/point.out");
  ASSERT_EQ(steps.size(), 273u * 24);  // 1 October 2010 to 30 June 2011, hourly

  real worst = 0, peak = 0;
  size_t at_peak = 0, melted_out = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    worst = std::max(worst, std::abs(steps[k][COL_MASSERROR]));
    if (steps[k][COL_SWE] > peak) peak = steps[k][COL_SWE], at_peak = k;
    if (steps[k][COL_SWE] > 0) melted_out = k + 1;
  }
  EXPECT_LT(worst, 1e-5f);
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 0.8f);
  EXPECT_GE(steps[at_peak][COL_MONTH], 2) << "peak in month " << steps[at_peak][COL_MONTH];
  EXPECT_LE(steps[at_peak][COL_MONTH], 4) << "peak in month " << steps[at_peak][COL_MONTH];
  ASSERT_LT(melted_out, steps.size()) << "the snow does not melt out";
  EXPECT_GE(steps[melted_out][COL_MONTH], 5);
  EXPECT_LE(steps[melted_out][COL_MONTH], 6);
}

}  // namespace
