// snowpoint end to end on a 30-year hourly forcing, against its I/O floor: the
// same forcing read with ListReader and the same 36 numbers per step written
// in shortest form, in three records, with RecordWriter, without any physics.
// Both sides run in one thread; what counts is the CPU time each takes (user
// and system), the median of alternating runs. Pinned to one core
// (taskset -c N bench_point) nothing else shares the run.
//
// bench_point [--repeat N] [folder]   (default: 7 runs of each; a folder under
//                                     the system's temporary directory)

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forcing_generator.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

constexpr size_t VALUES =
    NPOINTSTEP;  // per step: 13 input values, 22 of the core, the mass balance error

// The numbers snowpoint wrote, step by step, to be written again by the floor.
std::vector<real> model_output(const fs::path& file) {
  std::vector<real> values;
  ListReader in(file.string());
  std::array<real, VALUES> step{};
  // One statement of 36 values spans a step's three lines.
  while (in.read_reals(step) == ListReader::Status::Done)
    values.insert(values.end(), step.begin(), step.end());
  return values;
}

// Reading every forcing record and writing the same 13 + 22 + 1 numbers per
// step as snowpoint, in three records, without computing any of them.
int64_t io_floor(const fs::path& folder, const std::vector<real>& values) {
  ListReader in((folder / "forcing.dat").string());
  RecordWriter out((folder / "floor.out").string());
  std::array<real, 9> header{};
  std::array<int32_t, 3> options{};
  in.read_reals(header);
  in.read_ints(options);
  std::array<real, 9> v{};
  int64_t steps = 0;
  for (const real* s = values.data(); in.read_reals(v) == ListReader::Status::Done; s += VALUES) {
    if (s + VALUES > values.data() + values.size()) break;
    ++steps;
    out.put(static_cast<int32_t>(s[0]));
    out.put(static_cast<int32_t>(s[1]));
    out.put(static_cast<int32_t>(s[2]));
    out.put(std::span<const real>(s + 3, 10));
    out.end_record();
    out.put(std::span<const real>(s + 13, 22));
    out.end_record();
    out.put(s[35]);
    out.end_record();
  }
  out.close();
  return steps;
}

void copy_example(const fs::path& folder) {
  for (const char* file : {"param.dat", "site.dat", "coef.dat"})
    fs::copy_file(fs::path(EXAMPLE) / file, folder / file, fs::copy_options::overwrite_existing);
  std::ofstream(folder / "master.txt")
      << "forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  const auto [repeat, folder] =
      bench::parse_options(argc, argv, {7, fs::temp_directory_path() / "snowpoint-bench"});
  fs::create_directories(folder);
  copy_example(folder);
  SeasonPlan plan;
  plan.year = 1990;
  plan.ndays = 10957;  // 1 October 1990 to 30 September 2020
  std::printf("generating 30 years of hourly forcing in %s ...\n", folder.c_str());
  const int64_t records = write_point_forcing((folder / "forcing.dat").string(), plan);

  bench::run(SNOWPOINT, "master.txt", folder);  // warms the caches; its output feeds the floor
  const std::vector<real> values = model_output(folder / "point.out");
  std::vector<double> model_cpu, model_wall, floor_cpu, floor_wall, ratio;
  int64_t steps = 0;
  for (int k = 0; k < repeat; ++k) {
    const bench::Timing m = bench::run(SNOWPOINT, "master.txt", folder);
    const double cpu0 = bench::own_cpu_seconds();
    const auto t0 = bench::Clock::now();
    steps = io_floor(folder, values);
    floor_wall.push_back(bench::seconds_since(t0));
    floor_cpu.push_back(bench::own_cpu_seconds() - cpu0);
    model_cpu.push_back(m.cpu);
    model_wall.push_back(m.wall);
    ratio.push_back(m.cpu / floor_cpu.back());
  }
  const double mb = fs::file_size(folder / "point.out") / 1e6;
  const double floor_mb = fs::file_size(folder / "floor.out") / 1e6;
  const double mc = bench::median(model_cpu), fc = bench::median(floor_cpu);
  std::printf("steps:      %lld (forcing records %lld), %d runs of each, medians\n",
              static_cast<long long>(steps), static_cast<long long>(records), repeat);
  std::printf("snowpoint:  CPU %.3f s  wall %.3f s  %.0f steps/s  output %.1f MB\n", mc,
              bench::median(model_wall), steps / mc, mb);
  std::printf("I/O floor:  CPU %.3f s  wall %.3f s  %.0f steps/s  output %.1f MB\n", fc,
              bench::median(floor_wall), steps / fc, floor_mb);
  std::printf("ratio:      %.2fx the floor's CPU time (runs from %.2f to %.2f; goal <= 1.3x)\n",
              mc / fc, *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  fs::remove(folder / "point.out");
  fs::remove(folder / "floor.out");
  return 0;
}
