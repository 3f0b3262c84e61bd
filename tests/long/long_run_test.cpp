// Thirty years of hourly forcing through snowpoint and through snowbasin with
// four sub-steps per hour. Over so many steps a rounding drift in the clock,
// the run totals or the state shows up where a season does not: every output
// value must stay finite, the water equivalent never negative, the final mass
// balance error below 2e-5 m, and the outputs must hold exactly one record per
// forcing record (or per sub-step with snow), stamped to the right final hour.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t DAYS = 10957;                  // thirty years of days
constexpr int64_t RECORDS = int64_t{DAYS} * 24;  // hourly forcing records: 262968
// m: the rounding of run totals of some 34 m. Totals summed without carrying
// their rounding forward drift to 8e-5 m in the point run.
constexpr double MAX_MASS_ERROR = 2e-5;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::path(LONG_RUN_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// What a pass over a model output file saw.
struct Scan {
  int64_t values = 0;
  int64_t records = 0;       // whole records of n values
  std::string first_bad;     // the first value that is not a finite number, with its place
  std::vector<double> last;  // the last whole record
};

// Reads every number of a model output file (as a double, whatever the build's
// reals), n values to a record whatever the line breaks, and hands each whole
// record to `visit`.
Scan scan_records(const fs::path& file, size_t n,
                  const std::function<void(std::span<const double>, int64_t)>& visit) {
  Scan scan;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    scan.first_bad = "cannot open " + file.string();
    return scan;
  }
  std::vector<double> record;
  record.reserve(n);
  std::vector<char> buf(1 << 20);
  std::string token;
  auto take = [&](const std::string& text) {
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if ((ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) &&
        scan.first_bad.empty())
      scan.first_bad = "\"" + text + "\", value " + std::to_string(record.size() + 1) +
                       " of record " + std::to_string(scan.records + 1);
    ++scan.values;
    record.push_back(v);
    if (record.size() == n) {
      visit(record, ++scan.records);
      scan.last = record;
      record.clear();
    }
  };
  for (size_t got; (got = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
    for (size_t i = 0; i < got; ++i) {
      const char c = buf[i];
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (!token.empty()) take(token);
        token.clear();
      } else {
        token += c;
      }
    }
  if (!token.empty()) take(token);
  std::fclose(f);
  return scan;
}

// The value of the console's "TOTAL MASS BALANCE ERROR = x" line.
double console_mass_error(const fs::path& console) {
  std::ifstream in(console);
  const std::string label = "TOTAL MASS BALANCE ERROR = ";
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(label)) return std::stod(line.substr(label.size()));
  ADD_FAILURE() << "no mass balance line in " << console;
  return NAN;
}

// Water equivalents that came out negative, and the first of them.
struct NegativeCount {
  int64_t count = 0;
  std::string first;
  void check(double w, const char* name, int64_t record) {
    if (!(w >= 0) && count++ == 0)
      first = std::string(name) + " " + std::to_string(w) + " in record " + std::to_string(record);
  }
};

void copy_inputs(const fs::path& from, const fs::path& to,
                 std::initializer_list<const char*> files) {
  for (const char* f : files) fs::copy_file(from / f, to / f, fs::copy_options::overwrite_existing);
}

TEST(LongRun, SnowpointThirtyYearsHourly) {
  const fs::path dir = fresh_dir("point");
  copy_inputs(POINT_EXAMPLE, dir, {"param.dat", "site.dat", "coef.dat"});
  std::ofstream(dir / "master.txt") << "forcing.dat\npoint.out\nparam.dat\nsite.dat\ncoef.dat\n0\n";
  ASSERT_EQ(run("'" MAKE_POINT_FORCING "' '" + (dir / "forcing.dat").string() + "' " +
                std::to_string(DAYS) + " 1990 10 1 > /dev/null"),
            0);
  ASSERT_EQ(run("cd '" + dir.string() + "' && '" SNOWPOINT "' master.txt > console.txt"), 0);

  // 36 values a step: the 13 inputs, the core's 22, the mass balance error.
  constexpr size_t SWE = 14, ERRMBAL = 35;
  NegativeCount negative;
  double largest_error = 0;  // over the run, for the record
  const Scan scan = scan_records(dir / "point.out", 36, [&](std::span<const double> r, int64_t k) {
    negative.check(r[SWE], "SWE", k);
    largest_error = std::max(largest_error, std::fabs(r[ERRMBAL]));
  });
  EXPECT_EQ(scan.first_bad, "") << "every value finite";
  EXPECT_EQ(scan.values, 36 * RECORDS);
  EXPECT_EQ(negative.count, 0) << "first: " << negative.first;
  ASSERT_EQ(scan.last.size(), 36u);
  // From 1 October 1990, 0 h: thirty years with the eight leap days of
  // 1992 to 2020 are 10958 days, so the 10957th day ends on 30 September
  // 2020 at 0 h, the stamp of the last step.
  EXPECT_EQ(scan.last[0], 2020);
  EXPECT_EQ(scan.last[1], 9);
  EXPECT_EQ(scan.last[2], 30);
  EXPECT_EQ(scan.last[3], 0);
  const double errmbal = console_mass_error(dir / "console.txt");
  EXPECT_EQ(scan.last[ERRMBAL], errmbal) << "the console reports the last record's error";
  EXPECT_LT(std::fabs(errmbal), MAX_MASS_ERROR);
  std::printf("snowpoint: %lld records, mass balance error %g m at the end, %g m at most\n",
              static_cast<long long>(scan.records), errmbal, largest_error);
  if (!HasFailure()) fs::remove_all(dir);  // a failed run stays for a look
}

TEST(LongRun, SnowbasinThirtyYearsHourlyFourSubSteps) {
  const fs::path dir = fresh_dir("basin");
  copy_inputs(BASIN_EXAMPLE, dir, {"param.dat", "site.dat", "coef.dat", "curve.dat"});
  std::ofstream(dir / "master.txt")
      << "forcing.dat\nmain.out\ndetail.out\nparam.dat\nsite.dat\ncoef.dat\n"
         "curve.dat\n0\n1\n4\n1\n0\n";
  ASSERT_EQ(run("'" MAKE_BASIN_FORCING "' '" + (dir / "forcing.dat").string() + "' " +
                std::to_string(DAYS) + " > /dev/null"),
            0);
  ASSERT_EQ(run("cd '" + dir.string() + "' && '" SNOWBASIN "' master.txt > console.txt"), 0);

  // Main output: 29 values per forcing record.
  constexpr size_t ERRMBAL = 10, W = 12;
  NegativeCount negative;
  double largest_error = 0;
  const Scan main = scan_records(dir / "main.out", 29, [&](std::span<const double> r, int64_t k) {
    negative.check(r[W], "W", k);
    largest_error = std::max(largest_error, std::fabs(r[ERRMBAL]));
  });
  EXPECT_EQ(main.first_bad, "") << "every value finite";
  EXPECT_EQ(main.values, 29 * RECORDS);
  ASSERT_EQ(main.last.size(), 29u);
  // From 1 October 2024, 0 h: thirty years with the seven leap days of
  // 2028 to 2052 are exactly 10957 days, ending on 1 October 2054 at 0 h.
  EXPECT_EQ(main.last[0], 2054);
  EXPECT_EQ(main.last[1], 10);
  EXPECT_EQ(main.last[2], 1);
  EXPECT_EQ(main.last[3], 0);

  // Detailed output: one 44-value group per sub-step with snow, at most four
  // per forcing record.
  constexpr size_t SWE = 14, BAW = 35;
  const Scan detail =
      scan_records(dir / "detail.out", 44, [&](std::span<const double> r, int64_t k) {
        negative.check(r[SWE], "SWE of the snow-covered area", k);
        negative.check(r[BAW], "BAW", k);
      });
  EXPECT_EQ(detail.first_bad, "") << "every value finite";
  EXPECT_EQ(detail.values % 44, 0) << "whole groups only";
  EXPECT_GT(detail.records, 0);
  EXPECT_LE(detail.records, 4 * RECORDS);
  EXPECT_EQ(negative.count, 0) << "first: " << negative.first;

  const double errmbal = console_mass_error(dir / "console.txt");
  EXPECT_EQ(main.last[ERRMBAL], errmbal) << "the console reports the last record's error";
  EXPECT_LT(std::fabs(errmbal), MAX_MASS_ERROR);
  std::printf(
      "snowbasin: %lld records, %lld sub-steps with snow, mass balance error %g m at the end, %g m "
      "at most\n",
      static_cast<long long>(main.records), static_cast<long long>(detail.records), errmbal,
      largest_error);
  if (!HasFailure()) fs::remove_all(dir);  // a failed run stays for a look
}

}  // namespace
