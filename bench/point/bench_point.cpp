// snowpoint end to end on a 30-year hourly forcing, against its I/O floor: the
// same forcing read with ListReader and the same 36 numbers per step written
// in shortest form, in three records, with RecordWriter, without any physics.
//
// bench_point [folder]   (default: a folder under the system's temporary directory)

#include <algorithm>
#include <array>
#include <chrono>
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
#include "record_writer.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_snowpoint(const fs::path& folder) {
  const std::string cmd = "cd '" + folder.string() + "' && '" SNOWPOINT "' master.txt > console.txt";
  const auto start = Clock::now();
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "bench_point: snowpoint failed in %s\n", folder.c_str());
    std::exit(1);
  }
  return seconds_since(start);
}

// The numbers snowpoint wrote, step by step, to be written again by the floor.
std::vector<real> model_output(const fs::path& file) {
  std::vector<real> values;
  ListReader in(file.string());
  std::array<real, 36> step{};
  // One statement of 36 values spans a step's three lines.
  while (in.read_reals(step) == ListReader::Status::Done)
    values.insert(values.end(), step.begin(), step.end());
  return values;
}

// Reading every forcing record and writing the same 13 + 22 + 1 numbers per
// step as snowpoint, in three records, without computing any of them.
double io_floor(const fs::path& folder, const std::vector<real>& values, int64_t& steps) {
  const auto start = Clock::now();
  ListReader in((folder / "forcing.dat").string());
  RecordWriter out((folder / "floor.out").string());
  std::array<real, 9> header{};
  std::array<int32_t, 3> options{};
  in.read_reals(header);
  in.read_ints(options);
  std::array<real, 9> v{};
  steps = 0;
  for (const real* s = values.data(); in.read_reals(v) == ListReader::Status::Done; s += 36) {
    if (s + 36 > values.data() + values.size()) break;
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
  out.flush();
  return seconds_since(start);
}

void copy_example(const fs::path& folder) {
  for (const char* file : {"param.dat", "site.dat", "coef.dat"})
    fs::copy_file(fs::path(EXAMPLE) / file, folder / file, fs::copy_options::overwrite_existing);
  std::ofstream(folder / "master.txt")
      << "forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "snowpoint-bench";
  fs::create_directories(folder);
  copy_example(folder);
  SeasonPlan plan;
  plan.year = 1990;
  plan.ndays = 10957;  // 1 October 1990 to 30 September 2020
  std::printf("generating 30 years of hourly forcing in %s ...\n", folder.c_str());
  const int64_t records = write_point_forcing((folder / "forcing.dat").string(), plan);

  // Best of three, each program warm from the previous runs.
  double model = 1e30, floor = 1e30;
  for (int k = 0; k < 3; ++k) model = std::min(model, run_snowpoint(folder));
  const std::vector<real> values = model_output(folder / "point.out");
  int64_t steps = 0;
  for (int k = 0; k < 3; ++k) floor = std::min(floor, io_floor(folder, values, steps));
  const double mb = fs::file_size(folder / "point.out") / 1e6;
  const double floor_mb = fs::file_size(folder / "floor.out") / 1e6;
  std::printf("steps:      %lld (forcing records %lld)\n", static_cast<long long>(steps),
              static_cast<long long>(records));
  std::printf("snowpoint:  %.3f s  %.0f steps/s  output %.1f MB (%.1f bytes/value)\n", model,
              steps / model, mb, mb * 1e6 / (36.0 * steps));
  std::printf("I/O floor:  %.3f s  %.0f steps/s  output %.1f MB (%.1f bytes/value)\n", floor,
              steps / floor, floor_mb, floor_mb * 1e6 / (36.0 * steps));
  std::printf("ratio:      %.2fx the floor (goal <= 1.3x)\n", model / floor);
  fs::remove(folder / "point.out");
  fs::remove(folder / "floor.out");
  return 0;
}
