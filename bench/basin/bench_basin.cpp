// snowbasin's throughput on a generated 30-year hourly forcing with nsub = 4
// and both outputs written, measured in the same run against its I/O floor:
// reading the same forcing and writing 29 values per record and the same
// number of 44-value sub-step groups with RecordWriter, with no physics. Both
// sides run in one thread; what counts is the CPU time each takes, the median
// of alternating runs (pinned with taskset -c N, one core does all).
//
//   bench_basin [--repeat N] [work folder]   (default: 3 runs of each; a folder
//                                            under the system's temp)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "freeformat.hpp"
#include "real.hpp"
#include "record_writer.hpp"
#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int days = 10957;  // 30 years
constexpr int nsub = 4;

void run(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "bench_basin: failed: %s\n", cmd.c_str());
    std::exit(1);
  }
}

long count_lines(const fs::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  long n = 0;
  char buf[1 << 16];
  for (size_t got; f && (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
    for (size_t i = 0; i < got; ++i) n += buf[i] == '\n';
  if (f) std::fclose(f);
  return n;
}

// Reads the forcing as snowbasin does and writes as many values as it did.
long io_floor(const fs::path& dir, long groups) {
  ListReader in((dir / "forcing.dat").string());
  int32_t month, day, year;
  real hour, dt;
  real state[11];
  int32_t nskip;
  in.read({month, day, year, hour, dt});
  in.read_reals(state);
  in.read({nskip});
  RecordWriter mainout((dir / "floor_main.out").string());
  RecordWriter detail((dir / "floor_detail.out").string());
  real rec[7];
  real v[26];
  long records = 0;
  while (in.read_reals(rec) == ListReader::Status::Done) {
    ++records;
    // Values with as many digits as a model's.
    for (int j = 0; j < 26; ++j) v[j] = rec[j % 7] * 1.0001f + j * 0.37f;
    mainout.put(year);
    mainout.put(month);
    mainout.put(day);
    mainout.put(std::span<const real>(v, 26));
    mainout.end_record();
    for (int k = 0; k < nsub && groups > 0; ++k, --groups) {
      detail.put(year);
      detail.put(month);
      detail.put(day);
      detail.put(std::span<const real>(v, 10));
      detail.end_record();
      detail.put(std::span<const real>(v, 22));
      detail.end_record();
      detail.put(std::span<const real>(v + 13, 9));
      detail.end_record();
    }
  }
  mainout.close();
  detail.close();
  return records;
}

}  // namespace

int main(int argc, char* argv[]) {
  const auto [repeat, dir] =
      bench::parse_options(argc, argv, {3, fs::temp_directory_path() / "bench_basin"});
  fs::create_directories(dir);
  for (const char* f : {"param.dat", "site.dat", "coef.dat", "curve.dat"})
    fs::copy_file(fs::path(BASIN_EXAMPLE_DIR) / f, dir / f, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "master.txt") << "forcing.dat\nmain.out\ndetail.out\nparam.dat\nsite.dat\n"
                                       "coef.dat\ncurve.dat\n0\n1\n"
                                    << nsub << "\n1\n0\n";
  std::printf("generating %d days of hourly forcing in %s\n", days, dir.c_str());
  run(std::string(MAKE_BASIN_FORCING_BIN) + " '" + (dir / "forcing.dat").string() + "' " +
      std::to_string(days));

  bench::run(SNOWBASIN_BIN, "master.txt", dir);  // warms the caches
  const long groups = count_lines(dir / "detail.out") / 3;
  std::vector<double> model_cpu, floor_cpu;
  long records = 0;
  for (int k = 0; k < repeat; ++k) {
    model_cpu.push_back(bench::run(SNOWBASIN_BIN, "master.txt", dir).cpu);
    const double cpu0 = bench::own_cpu_seconds();
    records = io_floor(dir, groups);
    floor_cpu.push_back(bench::own_cpu_seconds() - cpu0);
  }
  const double model = bench::median(model_cpu), floor = bench::median(floor_cpu);

  const double substeps = double(records) * nsub;
  const double mb = (fs::file_size(dir / "main.out") + fs::file_size(dir / "detail.out")) / 1e6;
  std::printf("records %ld, sub-steps %.0f, of which %ld with snow written to the detailed file\n",
              records, substeps, groups);
  std::printf("snowbasin: CPU %.3f s, %.3g sub-steps/s, %.1f MB written (%.1f MB/s)\n", model,
              substeps / model, mb, mb / model);
  std::printf("I/O floor: CPU %.3f s, %.3g sub-steps/s\n", floor, substeps / floor);
  std::printf("ratio snowbasin / floor: %.2f in CPU time, medians of %d runs (goal: at most 1.5)\n",
              model / floor, repeat);
  // The water balance after 30 years, from the console's last line.
  std::ifstream console(dir / "console.txt");
  for (std::string line; std::getline(console, line);)
    if (line.rfind("TOTAL MASS BALANCE ERROR =", 0) == 0)
      std::printf("mass balance error after 30 years: %s m (goal: below 1e-4)\n",
                  line.substr(27).c_str());
  return 0;
}
