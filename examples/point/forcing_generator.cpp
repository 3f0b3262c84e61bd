#include "forcing_generator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979;
constexpr double sigma = 2.0747e-7;  // kJ/m2/hr/K4
constexpr double io = 4914.0;        // kJ/m2/hr
constexpr double lat = 40.6 * pi / 180;

// splitmix64: a small generator whose sequence is the same everywhere.
struct Random {
  uint64_t state;
  double uniform() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() {  // Box-Muller
    return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * pi * uniform());
  }
};

bool leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t month_length(int32_t y, int32_t m) {
  static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

struct Date {
  int32_t year, month, day;
  void next() {
    if (++day > month_length(year, month)) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  int32_t doy() const {
    int32_t n = day;
    for (int32_t m = 1; m < month; ++m) n += month_length(year, m);
    return n;
  }
};

// The weather of one day, before the hours are filled in.
struct Day {
  Date date;
  double tmean;   // daily mean air temperature, C
  double range;   // amplitude of the diurnal cycle, max - min, C
  double precip;  // daily precipitation, m of water
  double rh;      // mean relative humidity
  double wind;    // mean wind, m/s
  double cloud;   // cloud fraction 0..1
  bool storm;
};

// Climatology of the site: coldest in late January, warmest in late July; most
// snow from November to April; clear spring days have the widest range.
double climate_temperature(int32_t doy) {
  return -0.5 - 9.0 * std::cos(2 * pi * (doy - 30) / 365.0);
}
double storm_chance(int32_t month) {
  static const double p[12] = {0.22, 0.22, 0.24, 0.22, 0.16, 0.10,
                               0.10, 0.10, 0.10, 0.12, 0.18, 0.22};
  return p[month - 1];
}
double storm_depth(int32_t month) {  // mean daily precipitation of a storm day, m
  static const double d[12] = {0.011, 0.011, 0.012, 0.011, 0.009, 0.007,
                               0.006, 0.006, 0.006, 0.008, 0.010, 0.011};
  return d[month - 1];
}

// Two warm, wet storms each season: late November and mid-April.
bool warm_storm(const Date& d) {
  return (d.month == 11 && (d.day == 20 || d.day == 21)) ||
         (d.month == 4 && (d.day == 17 || d.day == 18));
}

std::vector<Day> make_days(const SeasonPlan& plan, Random& rnd) {
  std::vector<Day> days;
  days.reserve(plan.ndays);
  Date date{plan.year, plan.month, plan.day};
  double anomaly = 0;
  int32_t storm_left = 0;
  for (int32_t k = 0; k < plan.ndays; ++k, date.next()) {
    anomaly = 0.7 * anomaly + 2.2 * rnd.normal();
    const bool warm = warm_storm(date);
    if (warm)
      storm_left = std::max(storm_left, 1);
    else if (storm_left == 0 && rnd.uniform() < storm_chance(date.month))
      storm_left = 1 + static_cast<int32_t>(rnd.uniform() * 3);
    Day d{};
    d.date = date;
    d.storm = storm_left > 0;
    d.tmean = climate_temperature(date.doy()) + anomaly;
    if (d.storm) {
      d.tmean -= 2.0;
      d.range = 3 + 2 * rnd.uniform();
      d.precip = storm_depth(date.month) * -std::log(rnd.uniform());
      d.rh = 0.9 + 0.08 * rnd.uniform();
      d.wind = 5 + 4 * rnd.uniform();
      d.cloud = 0.85 + 0.15 * rnd.uniform();
      --storm_left;
    } else {
      d.range = 9 + 3 * std::sin(2 * pi * (date.doy() - 30) / 365.0) + 3 * rnd.uniform();
      d.rh = 0.45 + 0.2 * rnd.uniform();
      d.wind = 1.5 + 2 * rnd.uniform();
      d.cloud = 0.3 * rnd.uniform();
    }
    if (warm) {  // an atmospheric river: rain far up the slopes
      d.tmean = 4.0 + rnd.uniform();
      d.precip = 0.03 + 0.01 * rnd.uniform();
    }
    days.push_back(d);
  }
  return days;
}

// Hourly air temperature: minimum near sunrise, maximum at 15 h.
double hour_temperature(const Day& d, double h) {
  return d.tmean + 0.5 * d.range * std::cos(2 * pi * (h - 15) / 24);
}

// Cosine of the solar zenith angle at hour h (solar time) of day doy, flat ground.
double cos_zenith(int32_t doy, double h) {
  const double decl = 23.45 * pi / 180 * std::sin(2 * pi * (doy - 81) / 365.0);
  const double hangle = (h - 12) * pi / 12;
  return std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(hangle);
}

struct Record {
  double ta, p, ws, rh, dtr, qsi, qnet, qg, qli;
};

Record hour_record(const Day& d, double dtr, int32_t h, Random& rnd) {
  Record r{};
  const double mid = h + 0.5;
  r.ta = hour_temperature(d, mid) + 0.3 * rnd.normal();
  // Storm precipitation comes in bursts: about two hours in three are wet.
  const double wet = d.storm && rnd.uniform() < 0.67 ? 1.5 : 0.0;
  r.p = d.precip / 24 * wet * (0.5 + rnd.uniform());
  r.ws =
      std::max(0.2, d.wind * (1 + 0.25 * std::sin(2 * pi * (mid - 9) / 24)) + 0.5 * rnd.normal());
  r.rh = std::clamp(d.rh - 0.12 * std::cos(2 * pi * (mid - 15) / 24), 0.1, 1.0);
  r.dtr = dtr;
  const double cz = std::max(0.0, cos_zenith(d.date.doy(), mid));
  r.qsi = io * cz * 0.75 * (1 - 0.7 * d.cloud);
  const double tak = r.ta + 273.15;
  const double emis = 0.72 + 0.26 * d.cloud;
  r.qli = emis * sigma * std::pow(tak, 4);
  const double tsk = std::min(r.ta, 0.0) + 273.15;
  r.qnet = (1 - 0.75) * r.qsi + r.qli - 0.99 * sigma * std::pow(tsk, 4);
  r.qg = 2.0;
  return r;
}

// The day's maximum less the mean of its minimum and the next day's minimum.
std::vector<double> temperature_ranges(const std::vector<Day>& days) {
  std::vector<double> tmax(days.size()), tmin(days.size()), dtr(days.size());
  for (size_t k = 0; k < days.size(); ++k) {
    tmax[k] = hour_temperature(days[k], 15);
    tmin[k] = hour_temperature(days[k], 3);
  }
  for (size_t k = 0; k < days.size(); ++k) {
    const double next_min = k + 1 < days.size() ? tmin[k + 1] : tmin[k];
    dtr[k] = std::max(0.5, tmax[k] - 0.5 * (tmin[k] + next_min));
  }
  return dtr;
}

}  // namespace

int64_t write_point_forcing(const std::string& path, const SeasonPlan& plan) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error(path + ": cannot create");
  Random rnd{plan.seed};
  const std::vector<Day> days = make_days(plan, rnd);
  const std::vector<double> dtr = temperature_ranges(days);
  std::fprintf(f,
               "%d %d %d 0 1 0 0 0 -9999   month day year hour dt U W tausn ts0: bare "
               "ground at midnight\n",
               plan.month, plan.day, plan.year);
  std::fprintf(f,
               "0 4 1   nskip, condmethod (4: modified force-restore), iqgopt (1: qg "
               "of the site file)\n");
  int64_t n = 0;
  for (size_t k = 0; k < days.size(); ++k)
    for (int32_t h = 0; h < 24; ++h, ++n) {
      const Record r = hour_record(days[k], dtr[k], h, rnd);
      std::fprintf(f, "%.2f %.7f %.2f %.3f %.2f %.1f %.1f %.1f %.1f\n", r.ta, r.p, r.ws, r.rh,
                   r.dtr, r.qsi, r.qnet, r.qg, r.qli);
    }
  if (std::fclose(f) != 0) throw std::runtime_error(path + ": write failed");
  return n;
}
