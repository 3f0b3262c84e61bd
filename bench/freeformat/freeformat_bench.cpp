// Reads a 30-year hourly forcing file (about 263,000 records of nine values)
// with ListReader::read_reals, as the models do once per step, and reports
// MB/s against the goal and against the floor: reading the same bytes and
// finding their line ends, with no parsing at all.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "freeformat.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace {

constexpr int RECORDS = 30 * 8766;  // 30 years of 365.25 days of 24 hours
constexpr double GOAL_MB_S = 150;

real hundredths(double v) { return static_cast<real>(std::round(v * 100) / 100); }

// Header and records in the point program's layout, with plausible values.
void write_forcing(const std::string& path) {
  RecordWriter w(path);
  w.put(10);
  w.put(1);
  w.put(1990);
  w.put(0.0f);
  w.put(1.0f);
  w.put(0.0f);
  w.put(0.0f);
  w.put(0.0f);
  w.put(-9999.0f);
  w.end_record();
  w.put(0);
  w.put(1);
  w.put(1);
  w.end_record();
  std::mt19937 rng(12345);
  std::normal_distribution<double> temp(2, 9), wind(2.5, 1.2);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < RECORDS; ++i) {
    const int hour = i % 24;
    const bool day = hour >= 7 && hour <= 17;
    w.put(hundredths(temp(rng)));
    w.put(u(rng) < 0.15 ? static_cast<real>(std::round(u(rng) * 50) / 10000) : 0.0f);
    w.put(hundredths(std::max(0.0, wind(rng))));
    w.put(hundredths(0.4 + 0.6 * u(rng)));
    w.put(hundredths(4 + 10 * u(rng)));
    w.put(day ? hundredths(2500 * u(rng)) : 0.0f);
    w.put(0.0f);
    w.put(0.0f);
    w.put(0.0f);
    w.end_record();
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The whole file through ListReader: two header statements, then records to the end.
double read_with_list_reader(const std::string& path, int& records, double& checksum) {
  const auto t0 = std::chrono::steady_clock::now();
  ListReader in(path);
  real header[9];
  int32_t options[3];
  in.read_reals(header);
  in.read_ints(options);
  real v[9];
  records = 0;
  checksum = 0;
  while (in.read_reals(v) == ListReader::Status::Done) {
    ++records;
    checksum += v[0];
  }
  return seconds_since(t0);
}

// The floor: the same bytes read in large blocks, line ends counted.
double read_raw(const std::string& path, long& lines) {
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<char> buf(1 << 18);
  lines = 0;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
    for (const char* p = buf.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', buf.data() + n - p))); ++p)
      ++lines;
  std::fclose(f);
  return seconds_since(t0);
}

}  // namespace

int main() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("forcing_bench_" + std::to_string(getpid()) + ".dat"))
                               .string();
  write_forcing(path);
  const double mb = std::filesystem::file_size(path) / 1e6;

  double best = 1e9, best_raw = 1e9, checksum = 0;
  int records = 0;
  long lines = 0;
  for (int rep = 0; rep < 7; ++rep) {
    best = std::min(best, read_with_list_reader(path, records, checksum));
    best_raw = std::min(best_raw, read_raw(path, lines));
  }
  std::filesystem::remove(path);

  std::printf("forcing file: %d records of 9 values, %.1f MB (%ld lines)\n", records, mb, lines);
  std::printf("ListReader::read_reals: %.3f s, %.0f MB/s, %.1f M records/s (goal %.0f MB/s: %s)\n",
              best, mb / best, records / best / 1e6, GOAL_MB_S,
              mb / best >= GOAL_MB_S ? "met" : "NOT met");
  std::printf("floor (read and find line ends only): %.0f MB/s; reader takes %.1f x the floor\n",
              mb / best_raw, best / best_raw);
  std::printf("checksum of air temperatures: %.2f\n", checksum);
  return records == RECORDS ? 0 : 1;
}
