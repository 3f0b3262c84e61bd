// Writes a deterministic hourly forcing file for snowbasin: a mountain basin
// station at 2000 m near 40.5 N, starting 1 October 2024 at 0 h with a bare
// basin.
//
//   make_basin_forcing FILE [DAYS]     (default 273 days: to the end of 30 June)
//
// Weather follows a wet/dry day chain: wet days bring precipitation during
// their middle twelve hours, cloud (a small daily temperature range) and
// moist air. Each record holds the DAY's mean station temperature: the basin
// program gives every forcing step its own diurnal cycle from the day's
// temperature range when it divides the step into sub-steps.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr double pi = 3.14159265358979;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : len[m - 1];
}

int day_of_year(int y, int m, int d) {
  int n = d;
  for (int k = 1; k < m; ++k) n += days_in_month(y, k);
  return n;
}

// Uniform in [0, 1) from the engine's raw output (the same on every platform).
double uniform(std::mt19937& g) { return g() / 4294967296.0; }

// Clear-sky shortwave on a horizontal surface at the middle of the hour, kJ/m2/hr.
double clear_sky_shortwave(int doy, int hour, double lat) {
  const double decl = 23.45 * pi / 180 * std::sin(2 * pi * (284 + doy) / 365);
  const double h = (hour + 0.5 - 12) * pi / 12;
  const double phi = lat * pi / 180;
  const double cosz = std::sin(phi) * std::sin(decl) + std::cos(phi) * std::cos(decl) * std::cos(h);
  return cosz > 0 ? 4914 * 0.75 * cosz : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* const usage = "usage: make_basin_forcing FILE [DAYS]\n";
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", usage);
    std::printf(
        "Writes the basin example's synthetic hourly forcing to FILE: DAYS days (default 273,\n"
        "to the end of June) from 1 October 2024, the same file for the same arguments.\n");
    return 0;
  }
  // An option is never a file name: "--help" must not become a forcing file.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "make_basin_forcing: unknown option %s\n%s", argv[i], usage);
      return 2;
    }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  long days = 273;
  if (argc > 2) {
    char* end = nullptr;
    days = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || days < 1 || days > 100000) {
      std::fprintf(stderr, "make_basin_forcing: DAYS takes 1 to 100000 days, found %s\n%s",
                   argv[2], usage);
      return 2;
    }
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const double lat = 40.5;
  // Start: 1 October 2024, 0 h, hourly records; a bare basin; no record skipped.
  std::fprintf(f, "10 1 2024 0 1\n");
  std::fprintf(f, "0 0 0 0 0 0 0 1 0 0 0\n");
  std::fprintf(f, "0\n");

  std::mt19937 gen(20241001u);
  int y = 2024, m = 10, d = 1;
  bool wet = false;
  double anomaly = 0;  // slowly varying departure of the day's temperature, C
  for (long n = 0; n < days; ++n) {
    const int doy = day_of_year(y, m, d);
    const bool winter = m >= 11 || m <= 4;
    const double pwet = wet ? (winter ? 0.55 : 0.45) : (winter ? 0.25 : 0.15);
    wet = uniform(gen) < pwet;
    const double amount = wet ? -std::log(1 - uniform(gen)) * (winter ? 0.009 : 0.006) : 0;  // m
    anomaly = 0.8 * anomaly + 2.0 * (uniform(gen) - 0.5) * 2.5;
    // Station temperature: annual mean 6 C, 11 C seasonal amplitude, warmest
    // about 19 July; storms are colder.
    const double tday =
        6 + 11 * std::cos(2 * pi * (doy - 200) / 365.0) + anomaly - (wet ? 2.0 : 0.0);
    const double dtr = wet ? 4 + 2 * uniform(gen) : 11 + 4 * uniform(gen);
    const double rh = wet ? 0.85 + 0.1 * uniform(gen) : 0.35 + 0.25 * uniform(gen);
    const double ws = wet ? 4 + 3 * uniform(gen) : 1.5 + 2 * uniform(gen);
    const double cloud = wet ? 0.35 : 0.9;
    for (int h = 0; h < 24; ++h) {
      const double p = wet && h >= 6 && h < 18 ? amount / 12 : 0;
      const double qsi = cloud * clear_sky_shortwave(doy, h, lat);
      std::fprintf(f, "%.2f %.6g %.2f %.3f %.2f %.1f 0\n", tday, p, ws, rh, dtr, qsi);
    }
    if (++d > days_in_month(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
