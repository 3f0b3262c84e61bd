// Runs the snow physics core hour by hour through a synthetic mountain winter,
// 1 November to 30 June at 40 N: cold accumulation with storms every few
// days, a mid-winter thaw, and the spring melt. Reports core steps per second
// and the ratio to the goal of one million.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "arrays.hpp"
#include "real.hpp"
#include "snowtov2.hpp"

namespace {

constexpr double goal = 1e6;  // steps per second
constexpr int nstepday = 24;

// Discards the output but keeps the compiler from dropping it.
class CountingSink : public CoreSink {
 public:
  void record(int32_t, std::span<const real> values) override { checksum += values[0]; }
  void console(std::string_view) override { ++lines; }
  double checksum = 0;
  int lines = 0;
};

// A small deterministic generator, so every run sees the same weather. The
// weather is worked out in float, so that both builds see the same values.
struct Lcg {
  uint32_t s = 12345;
  float next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
};

std::vector<real> winter_forcing() {
  const float pi = std::numbers::pi_v<float>;
  const float lat = 40 * pi / 180;
  std::vector<real> forcing;
  Lcg rng;
  int stormLeft = 0;
  float stormRate = 0;
  const int days = 242;  // 1 November .. 30 June
  for (int day = 0; day < days; ++day) {
    const int doy = (305 + day) % 365;
    // seasonal air temperature: coldest in late January, a thaw in late
    // January, warming through spring
    const float season = -6 - 7 * std::cos(2 * pi * (doy - 20) / 365.0f) +
                         std::max(0.0f, 0.08f * (day - 150)) +
                         (day > 82 && day < 87 ? 12.0f : 0.0f);
    const float decl = 0.409f * std::sin(2 * pi * (doy - 81) / 365.0f);
    for (int hr = 0; hr < 24; ++hr) {
      if (stormLeft == 0 && rng.next() < 1.0f / 110) {  // a storm every four to five days
        stormLeft = 12 + static_cast<int>(rng.next() * 24);
        stormRate = 0.0005f + 0.002f * rng.next();
      }
      const bool storm = stormLeft > 0;
      if (storm) --stormLeft;
      const float ha = (hr + 0.5f - 12) * pi / 12;
      const float coszen = std::max(
          0.0f, std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(ha));
      const float Ta =
          season + (storm ? 1.5f : 5.0f) * std::sin((hr - 9) * pi / 12) + 2 * (rng.next() - 0.5f);
      const float TaK = Ta + 273.15f;
      const float cloud = storm ? 0.9f : 0.2f * rng.next();
      const float Qsi = 4914.0f * coszen * 0.75f * (1 - 0.7f * cloud);
      const float Qli = (0.72f + 0.25f * cloud) * 2.0747e-7f * TaK * TaK * TaK * TaK;
      const float Ws = (storm ? 5.0f : 1.5f) + 2 * rng.next();
      const float RH = storm ? 0.95f : 0.5f + 0.3f * rng.next();
      const float P = storm ? stormRate : 0.0f;
      forcing.insert(forcing.end(), {Ta, P, Ws, RH, Qsi, Qli, coszen});
    }
  }
  return forcing;
}

struct Point {
  std::array<real, NPARAM> param{3,       -1,   0.99f, 2.09f, 2,      0.01f, 450,  1700,
                                 0.05f,   20,   0.1f,  0.25f, 0.95f,  0.65f, 1.0f, 4.0f,
                                 0.0654f, 1.0f, 0.5f,  0,     0.002f, 0.5f};
  std::array<real, NSITE> sitev{0.1f, 1, 74000, 0, 0.1f};
  std::array<real, NSTATE> statev{0, 0, 0, 0, 0};
  std::array<int32_t, NFLAG> iflag{0, 1, 7, 1, 3};
  std::array<real, nstepday> tsprevday{};
  std::array<real, nstepday> taveprevday{};
  std::array<real, NOUT> outv{};
  std::array<real, NTIME> mtime{2026, 11, 1, 0, 1};
  RunTotal cump, cume, cummr;

  explicit Point(int32_t condmethod) {
    iflag[CONDMETHOD] = condmethod;
    tsprevday.fill(-9999);
    taveprevday.fill(-9999);
    tsprevday.back() = 0;
    taveprevday.back() = 0;
  }
  void step(std::span<const real> f, CoreSink& sink) {
    SNOWTOV2(1, 1, f, sitev, statev, tsprevday, taveprevday, nstepday, param, iflag, cump, cume,
             cummr, outv, mtime, sink);
  }
};

const std::vector<real>& forcing() {
  static const std::vector<real> f = winter_forcing();
  return f;
}

void BM_Snowtov2Winter(benchmark::State& state) {
  const auto condmethod = static_cast<int32_t>(state.range(0));
  const auto& f = forcing();
  const size_t steps = f.size() / NFORCING;
  CountingSink sink;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Point p(condmethod);
    for (size_t i = 0; i < steps; ++i) p.step(std::span(f).subspan(i * NFORCING, NFORCING), sink);
    benchmark::DoNotOptimize(p.statev);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(sink.checksum);
  const double total = static_cast<double>(steps) * static_cast<double>(state.iterations());
  state.counters["steps/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["ratio_to_goal"] = total / elapsed.count() / goal;
}
BENCHMARK(BM_Snowtov2Winter)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->ArgName("condmethod")
    ->Unit(benchmark::kMillisecond);

// What the winter looks like, so that a reader can judge the workload.
void describe_winter() {
  const auto& f = forcing();
  Point p(3);
  CountingSink sink;
  real peak = 0, snow = 0, melt = 0;
  int snowHours = 0;
  std::printf("winter: SWE (mm) on the 1st of Nov..Jun:");
  const int monthStart[] = {0, 30, 61, 92, 123, 151, 182, 212};
  for (size_t i = 0; i < f.size() / NFORCING; ++i) {
    if (i % 24 == 0 &&
        std::find(std::begin(monthStart), std::end(monthStart), i / 24) != std::end(monthStart))
      std::printf(" %.0f", p.statev[SWE] * 1000);
    p.step(std::span(f).subspan(i * NFORCING, NFORCING), sink);
    peak = std::max(peak, p.statev[SWE]);
    snow += p.outv[OUT_PSNOW];
    melt += p.outv[OUT_MR];
    if (p.outv[OUT_PSNOW] > 0) ++snowHours;
  }
  std::printf(", on 30 Jun %.0f\n", p.statev[SWE] * 1000);
  std::printf(
      "%zu hourly steps, %.0f mm snowfall in %d hours, peak SWE %.0f mm, "
      "%.0f mm melt outflow, %d console lines\n",
      f.size() / NFORCING, snow * 1000, snowHours, peak * 1000, melt * 1000, sink.lines);
  std::printf("goal: %.0f steps/s on one core\n", goal);
}

}  // namespace

int main(int argc, char** argv) {
  describe_winter();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
