// An ensemble as users run one: many 30-year snowpoint runs at once, on all
// the cores there are, each in a folder of its own on one shared forcing. It
// measures the time until the last run ends and the CPU time of them all,
// optionally for other snowpoints (other builds) in alternating rounds.
//
// bench_ensemble [--runs N] [--repeat R] [--against SNOWPOINT]... [folder]
//     (default: 64 runs, 5 rounds, only this build's snowpoint)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forcing_generator.hpp"
#include "timing.hpp"

namespace fs = std::filesystem;

namespace {

struct Build {
  explicit Build(std::string program) : snowpoint(std::move(program)) {}
  std::string snowpoint;
  std::vector<double> wall, cpu, first;  // last and first end, CPU time of the round
};

// Every run's own folder: the example's inputs and a master file that names
// the shared forcing.
std::vector<fs::path> make_folders(const fs::path& top, int runs) {
  std::vector<fs::path> folders;
  for (int k = 0; k < runs; ++k) {
    const fs::path d = top / ("run" + std::to_string(k));
    fs::create_directories(d);
    for (const char* file : {"param.dat", "site.dat", "coef.dat"})
      fs::copy_file(fs::path(EXAMPLE) / file, d / file, fs::copy_options::overwrite_existing);
    std::ofstream(d / "master.txt") << "'" << (top / "forcing.dat").string()
                                    << "'\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n";
    folders.push_back(d);
  }
  return folders;
}

// All runs started at once; the wall time until the last ends, their CPU time.
void run_round(Build& b, const std::vector<fs::path>& folders) {
  for (const fs::path& d : folders) fs::remove(d / "point.out");
  const auto t0 = bench::Clock::now();
  std::vector<pid_t> pids;
  for (const fs::path& d : folders) pids.push_back(bench::start(b.snowpoint, "master.txt", d));
  double cpu = 0;
  for (size_t k = 0; k < pids.size(); ++k) {  // in the order they end
    cpu += bench::finish(-1, b.snowpoint + " in a folder of " + folders[0].parent_path().string());
    if (k == 0) b.first.push_back(bench::seconds_since(t0));
  }
  b.wall.push_back(bench::seconds_since(t0));
  b.cpu.push_back(cpu);
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 64, repeat = 5;
  std::vector<Build> builds{Build(SNOWPOINT)};
  fs::path top = fs::temp_directory_path() / "snowpoint-ensemble-bench";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc)
      builds.emplace_back(argv[++i]);
    else
      top = argv[i];
  }
  fs::create_directories(top);
  SeasonPlan plan;
  plan.year = 1990;
  plan.ndays = 10957;  // 1 October 1990 to 30 September 2020
  std::printf("generating 30 years of hourly forcing in %s ...\n", top.c_str());
  write_point_forcing((top / "forcing.dat").string(), plan);
  const std::vector<fs::path> folders = make_folders(top, runs);

  for (Build& b : builds) bench::run(b.snowpoint, "master.txt", folders[0]);  // warm caches
  // Alternating rounds, the first build first in even rounds and last in odd
  // ones, so that the machine's other load falls on both alike.
  for (int r = 0; r < repeat; ++r)
    for (size_t k = 0; k < builds.size(); ++k)
      run_round(builds[r % 2 ? builds.size() - 1 - k : k], folders);
  std::printf("%d concurrent 30-year runs on %ld cores, medians of %d rounds:\n", runs,
              sysconf(_SC_NPROCESSORS_ONLN), repeat);
  for (const Build& b : builds)
    std::printf(
        "  %s\n    last run ends after %.2f s (rounds %.2f to %.2f), the first after %.2f s;"
        " CPU of all runs %.1f s\n",
        b.snowpoint.c_str(), bench::median(b.wall), *std::min_element(b.wall.begin(), b.wall.end()),
        *std::max_element(b.wall.begin(), b.wall.end()), bench::median(b.first),
        bench::median(b.cpu));
  for (size_t k = 1; k < builds.size(); ++k)
    std::printf("  this build / %s: wall %.3f, CPU %.3f\n", builds[k].snowpoint.c_str(),
                bench::median(builds[0].wall) / bench::median(builds[k].wall),
                bench::median(builds[0].cpu) / bench::median(builds[k].cpu));
  for (const fs::path& d : folders) fs::remove(d / "point.out");
  return 0;
}
