#pragma once
// Solar radiation index, atmospheric transmission and incoming longwave.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "real.hpp"
#include "sink.hpp"

// The sun's geometry on a slope for one day: everything of HYRI that does not
// depend on the hour. All hour angles in radians, solar noon at 0.
struct SlopeSun {
  real coss;          // cosine of the slope
  real coslp_cosdec;  // cos(latitude of the equivalent horizontal surface) cos(declination)
  real sinlp_sindec;  // sin(latitude of the equivalent horizontal surface) sin(declination)
  real dlam;          // longitude difference of the equivalent surface
  real tset;          // sunset hour angle on the horizontal at the site
  real t1, t2;        // sunrise and sunset hour angles on the slope
};
SlopeSun slope_sun(int32_t year, int32_t month, int32_t day, real slope, real azi, real lat);
// HYRI of the step from `hour` to hour + dt on the day `sun` describes: a
// caller with many steps a day computes the day's geometry once.
void hyri_step(const SlopeSun& sun, real hour, real dt, real& hri, real& coszen);

// The sun's geometry of the day on a slope and on the horizontal, kept by a
// caller with many steps a day (snowpoint's hours, snowbasin's sub-steps) and
// computed again only when the date changes: the steps of a day differ only
// in their hour. What a step gets is what HYRI computes for it.
class DaySun {
 public:
  DaySun(real slope, real azi, real lat) : slope_deg_(slope), azi_(azi), lat_(lat) {}
  const SlopeSun& slope(int32_t year, int32_t month, int32_t day) {
    if (year != year_ || month != month_ || day != day_) {
      slope_ = slope_sun(year, month, day, slope_deg_, azi_, lat_);
      flat_ = slope_sun(year, month, day, 0, azi_, lat_);
      year_ = year, month_ = month, day_ = day;
    }
    return slope_;
  }
  const SlopeSun& flat(int32_t year, int32_t month, int32_t day) {
    slope(year, month, day);
    return flat_;
  }

 private:
  real slope_deg_, azi_, lat_;
  SlopeSun slope_{}, flat_{};
  int32_t year_ = 0, month_ = 0, day_ = 0;  // no date: month 0
};

// Radiation index of a sloping surface over the step from `hour` (local solar
// time) to hour + dt, and the step-mean cosine of the illumination angle.
// slope, azi (clockwise from north) and lat in degrees.
void HYRI(int32_t year, int32_t month, int32_t day, real hour, real dt, real slope, real azi,
          real lat, real& hri, real& coszen);
// Bristow-Campbell transmission factor from the day's temperature range.
void ATF(real& atf, real trange, int32_t month, std::span<const real, 12> dtbar, real a, real c);
// Incoming longwave (kJ/m2/hr) from air temperature, humidity and cloud fraction.
void QLIF(real& qli, real ta, real rh, real tk, real sigma, real cf);

// Largest atmospheric transmission taken from measured shortwave.
inline constexpr real taumax = 0.9;

// Incoming shortwave on the slope from the shortwave `qsiobs` measured on the
// horizontal over the step: the step's transmission qsiobs/(HRI0 io), at most
// taumax, carried onto the slope as tau HRI io. hri and hri0 are the radiation
// indices of the slope and of the horizontal over the step. When the sun stays
// below the horizon for the whole step (hri0 <= 0) the measured value is taken
// as it is, and a value other than 0 is reported on the console with the date
// and hour of the start of the step: a night-time reading is doubtful, not fatal.
real slope_shortwave(real qsiobs, real hri, real hri0, int32_t year, int32_t month, int32_t day,
                     real hour, CoreSink& sink);

// The night-time warning of slope_shortwave is these three lines, the first
// of them this text.
inline constexpr const char* NIGHT_WARNING = "Warning ! you have nonzero nightime";
inline constexpr int NIGHT_WARNING_LINES = 3;

// Passes the console lines of a run and holds back the night-time warnings
// after the first `limit` (a station whose sensor reads a few W/m2 at night
// has one every night hour); summary() counts those held back.
class NightWarnings {
 public:
  explicit NightWarnings(int64_t limit = -1) : limit_(limit) {}
  // Whether `line` is to be written.
  bool pass(std::string_view line) {
    if (line == NIGHT_WARNING) {
      ++seen_;
      rest_ = NIGHT_WARNING_LINES - 1;
      return writes();
    }
    if (rest_ == 0) return true;
    --rest_;
    return writes();
  }
  // "" when nothing was held back.
  std::string summary() const {
    if (limit_ < 0 || seen_ <= limit_) return "";
    return "Warning ! nonzero nighttime incident radiation in " + std::to_string(seen_) +
           " steps; the first " + std::to_string(limit_) + " written in full (--night-warnings " +
           std::to_string(limit_) + ")";
  }

 private:
  bool writes() const { return limit_ < 0 || seen_ <= limit_; }
  int64_t limit_;
  int64_t seen_ = 0;
  int rest_ = 0;  // lines of the warning in hand still to come
};
