// The step under the most extreme weather a station can report: air from
// -50 to +40 C, calm to 40 m/s, air from bone-dry to saturated, and
// precipitation up to 0.1 m/hr, in every combination, for each way of
// conducting heat into the pack. Every step must end with finite values, and
// wherever the surface balance has no root in the normal bracket the solution
// must fall back exactly as designed: the large bracket, or 0 C.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "recording_sink.hpp"
#include "snowtov2.hpp"

namespace {

// A triangle wave of period `period` steps between 0 and 1 that dwells a
// little at both ends, so that the extremes themselves (0 m/s, RH 1, ...) are
// forced for several steps, not only approached.
real sweep(int step, real period) {
  const real x = static_cast<real>(step) / period;
  const real t = 1 - std::fabs(2 * (x - std::floor(x)) - 1);
  return std::clamp<real>(1.2 * t - 0.1, 0, 1);
}

// Incommensurate periods bring every combination of the extremes together
// over the run: deep snow under a gale of dry air at -50 C, heavy rain at
// +40 C on bare ground, calm saturated air at night, and so on.
std::vector<real> extreme_forcing(int steps) {
  const real pi = std::numbers::pi_v<real>;
  std::vector<real> forcing;
  for (int k = 0; k < steps; ++k) {
    const real Ta = -50 + 90 * sweep(k, 97.3);
    const real Ws = 40 * sweep(k, 61.7);
    const real RH = 0.01 + 0.99 * sweep(k, 43.1);
    const real P = k % 7 < 3 ? 0 : 0.1 * sweep(k, 37.9);
    const real coszen = std::max<real>(0, std::sin(2 * pi * static_cast<real>(k % 24 - 6) / 24));
    const real TaK = Ta + 273.15;
    const real Qsi = 4914 * 0.75 * coszen;  // clear sky
    const real Qli = (0.6 + 0.4 * sweep(k, 13.3)) * 2.0747e-7 * TaK * TaK * TaK * TaK;
    forcing.insert(forcing.end(), {Ta, P, Ws, RH, Qsi, Qli, coszen});
  }
  return forcing;
}

// The console lines of the surface temperature solution come only in the two
// designed groups. Counts the groups; false on any other line or order.
struct Fallbacks {
  int large = 0;   // bisection in the large bracket, with its result lines
  int failed = 0;  // no root even there: 0 C assumed
};

bool starts(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

bool read_fallbacks(const std::vector<std::string>& lines, Fallbacks& fb) {
  size_t i = 0;
  const auto when = [&](size_t at) {
    return at + 3 <= lines.size() && starts(lines[at], "Date: ") &&
           starts(lines[at + 1], "Time: ") && starts(lines[at + 2], "Model element: ");
  };
  while (i < lines.size()) {
    if (lines[i] == "Bisection surface temperature solution failed with large range" &&
        when(i + 1) && i + 4 < lines.size() &&
        lines[i + 4] == "A surface temperature of 273 K assumed") {
      ++fb.failed;
      i += 5;
    } else if (lines[i] == "Bisection surface temperature solution with large range" &&
               when(i + 1) && i + 8 < lines.size() &&
               lines[i + 4] == "This is not a critical problem unless it happens frequently" &&
               lines[i + 5] == "and solution below appears incorrect" &&
               starts(lines[i + 6], "Surface temperature: ") &&
               starts(lines[i + 7], "Energy closure: ") && lines[i + 8] == "Iterations: 12") {
      ++fb.large;
      i += 9;
    } else {
      ADD_FAILURE() << "unexpected console line " << i << ": " << lines[i];
      return false;
    }
  }
  return true;
}

bool all_finite(std::span<const real> values) {
  return std::all_of(values.begin(), values.end(), [](real v) { return std::isfinite(v); });
}

}  // namespace

TEST(Extremes, EveryStepEndsFiniteAndTheSurfaceSolutionFallsBackAsDesigned) {
  const int steps = 4000;
  const std::vector<real> forcing = extreme_forcing(steps);
  struct Case {
    int32_t condmethod, iradfl;
  };
  Fallbacks total;
  for (auto [condmethod, iradfl] :
       {Case{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}) {
    const std::string what =
        "condmethod " + std::to_string(condmethod) + ", iradfl " + std::to_string(iradfl);
    Snowpack pack;
    pack.sitev[FC] = 0.1;
    pack.sitev[QG] = 2;
    std::array<real, NSTATE> statev{};
    const std::array<int32_t, NFLAG> iflag{iradfl, 1, 7, 1, condmethod};
    std::vector<real> tsprevday(24, -9999), taveprevday(24, -9999);
    tsprevday.back() = 0;
    taveprevday.back() = 0;
    std::array<real, NOUT> outv{};
    RunTotal cump, cume, cummr;
    RecordingSink sink;
    int bad = 0;
    real peak = 0;
    for (int k = 0; k < steps; ++k) {
      std::span<const real> f =
          std::span(forcing).subspan(static_cast<size_t>(k) * NFORCING, NFORCING);
      std::array<real, NFORCING> col;
      std::copy(f.begin(), f.end(), col.begin());
      // with measured net radiation: from a cold night to a bright noon
      if (iradfl != 0) col[QSI] = -800 + 3000 * col[COSZEN];
      SNOWTOV2(1, 1, col, pack.sitev, statev, tsprevday, taveprevday, 24, pack.param, iflag, cump,
               cume, cummr, outv, pack.mtime, sink);
      const bool ok = all_finite(statev) && all_finite(outv) &&
                      all_finite(sink.records.back().values) && statev[SWE] >= 0 &&
                      std::isfinite(cump.sum + cume.sum + cummr.sum);
      if (!ok && ++bad <= 3) ADD_FAILURE() << what << ": step " << k << " not finite";
      peak = std::max(peak, statev[SWE]);
    }
    EXPECT_EQ(bad, 0) << what;
    EXPECT_EQ(sink.records.size(), static_cast<size_t>(steps)) << what;
    // The sweep builds deep snow and melts it away again.
    EXPECT_GT(peak, 1.0) << what;
    // Over some 114 m of precipitation the season's water still balances to
    // the rounding of the sums.
    EXPECT_NEAR(statev[SWE], cump.sum - cume.sum - cummr.sum, 1e-4 * cump.sum) << what;
    Fallbacks fb;
    EXPECT_TRUE(read_fallbacks(sink.lines, fb)) << what;
    total.large += fb.large;
    total.failed += fb.failed;
  }
  // The sweep reaches both fallbacks of the solution.
  EXPECT_GT(total.large, 0);
  EXPECT_GT(total.failed, 0);
}

// The extremes held for two days, from bare ground and from a cold pack:
// every corner of air temperature, wind, humidity and precipitation, by
// night and under a high sun.
TEST(Extremes, HeldExtremesEndFinite) {
  struct Weather {
    real Ta, Ws, RH, P, sun;
  };
  std::vector<Weather> corners;
  for (real Ta : {-50.0, 40.0})
    for (real Ws : {0.0, 40.0})
      for (real RH : {0.01, 1.0})
        for (real P : {0.0, 0.1})
          for (real sun : {0.0, 1.0}) corners.push_back({Ta, Ws, RH, P, sun});
  for (int32_t condmethod : {1, 2, 3, 4}) {
    for (real W0 : {0.0, 2.0}) {
      for (const Weather& c : corners) {
        Snowpack pack;
        std::array<real, NSTATE> statev{static_cast<real>(-W0 * 1000 * 2.09 * 10), W0, 0, 0,
                                        0};  // at -10 C
        const std::array<int32_t, NFLAG> iflag{0, 1, 7, 1, condmethod};
        std::vector<real> tsprevday(24, -9999), taveprevday(24, -9999);
        tsprevday.back() = 0;
        taveprevday.back() = 0;
        std::array<real, NOUT> outv{};
        RunTotal cump, cume, cummr;
        RecordingSink sink;
        const real TaK = c.Ta + 273.15;
        const std::array<real, NFORCING> f{
            c.Ta, c.P,          c.Ws,
            c.RH, 3600 * c.sun, static_cast<real>(0.8 * 2.0747e-7 * TaK * TaK * TaK * TaK),
            c.sun};
        bool ok = true;
        for (int k = 0; k < 48 && ok; ++k) {
          SNOWTOV2(1, 1, f, pack.sitev, statev, tsprevday, taveprevday, 24, pack.param, iflag, cump,
                   cume, cummr, outv, pack.mtime, sink);
          ok = all_finite(statev) && all_finite(outv) && all_finite(sink.records.back().values) &&
               statev[SWE] >= 0;
        }
        EXPECT_TRUE(ok) << "condmethod " << condmethod << ", W " << W0 << ", Ta " << c.Ta << ", Ws "
                        << c.Ws << ", RH " << c.RH << ", P " << c.P << ", sun " << c.sun;
        Fallbacks fb;
        EXPECT_TRUE(read_fallbacks(sink.lines, fb));
      }
    }
  }
}
