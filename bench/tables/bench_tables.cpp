// pointtable on a 64 MB output file shaped like snowpoint's: per step a
// 13-value input record, a 22-value detailed record and the mass balance error,
// numbers in the shortest form that reads back to the same real.
//
// Reports the converter's MB/s of input, its ratio to the goal of 150 MB/s,
// and its ratio to the floor: parsing and formatting the same values in
// memory on the converters' own paths (plain_decimal, write_six_digits), with
// no file and no tokenizing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "plain_decimal.hpp"
#include "real.hpp"
#include "shortest_text.hpp"

namespace {

constexpr double GOAL_MB_PER_S = 150;
constexpr size_t TARGET_BYTES = 64u << 20;

struct Sample {
  std::string text;            // the file's contents
  std::vector<size_t> starts;  // token offsets, for the floor
  std::filesystem::path path;
};

void append(std::string& s, real v) { s += shortest_text(v); }

// Values of the kinds a model writes: dates and hours, fluxes of hundreds,
// temperatures, small rates and amounts, zeros.
const Sample& sample() {
  static const Sample s = [] {
    Sample m;
    std::mt19937 rng(20261221);
    std::uniform_real_distribution<real> u(0, 1);
    // Hourly steps from 1 January 2004, 28-day months: times that go forward.
    for (int64_t step = 1; m.text.size() < TARGET_BYTES; ++step) {
      const int64_t day = step / 24;
      m.text += std::to_string(2004 + day / 336) + " " + std::to_string(1 + day / 28 % 12) + " " +
                std::to_string(1 + day % 28) + " ";
      append(m.text, static_cast<real>(step % 24));
      for (int k = 4; k < 36; ++k) {
        m.text += (k == 13 || k == 35) ? '\n' : ' ';
        switch (k % 4) {
          case 0:
            append(m.text, 400 * u(rng) - 100);
            break;  // fluxes, kJ/m2/hr
          case 1:
            append(m.text, 30 * u(rng) - 20);
            break;  // temperatures, C
          case 2:
            append(m.text, 1e-3f * u(rng));
            break;  // rates, m/hr
          default:
            m.text += u(rng) < 0.5f ? "0" : "1";
            break;
        }
      }
      m.text += '\n';
    }
    for (size_t i = 0; i < m.text.size(); ++i)
      if (m.text[i] > ' ' && (i == 0 || m.text[i - 1] <= ' ')) m.starts.push_back(i);
    m.path = std::filesystem::temp_directory_path() /
             ("bench_tables_" + std::to_string(getpid()) + ".txt");
    if (std::FILE* f = std::fopen(m.path.c_str(), "wb")) {
      std::fwrite(m.text.data(), 1, m.text.size(), f);
      std::fclose(f);
    }
    return m;
  }();
  return s;
}

double floor_seconds() {
  static const double seconds = [] {
    const Sample& m = sample();
    std::string out(m.text.size() + m.starts.size() * 16 + SHORTEST_TEXT_MAX, '\0');
    const auto t0 = std::chrono::steady_clock::now();
    char* o = out.data();
    const char* end = m.text.data() + m.text.size();
    for (size_t start : m.starts) {
      real v = 0;
      const char* p = m.text.data() + start;
      if (!plain_decimal(p, end, v)) std::from_chars(p, end, v);
      o = write_six_digits(o, v);
      *o++ = ' ';
    }
    benchmark::DoNotOptimize(o);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }();
  return seconds;
}

void BM_pointtable(benchmark::State& state) {
  const Sample& m = sample();
  const auto out = m.path.string() + ".table";
  const std::string cmd =
      std::string("'") + POINTTABLE + "' '" + m.path.string() + "' '" + out + "'";
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("pointtable failed");
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(t);
    seconds += t;
  }
  std::filesystem::remove(out);
  const double per_run = seconds / state.iterations();
  const double mb_per_s = m.text.size() / 1e6 / per_run;
  state.counters["MB/s"] = mb_per_s;
  state.counters["x_goal_150MB/s"] = mb_per_s / GOAL_MB_PER_S;
  state.counters["x_floor"] = floor_seconds() / per_run;  // 1 = as fast as bare parse and format
  state.counters["values/s"] = m.starts.size() / per_run;
  state.SetBytesProcessed(int64_t(m.text.size()) * state.iterations());
}
BENCHMARK(BM_pointtable)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(sample().path);
  return 0;
}
