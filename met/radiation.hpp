#pragma once
// Solar radiation index, atmospheric transmission and incoming longwave.

#include <cstdint>
#include <span>

// The sun's geometry on a slope for one day: everything of HYRI that does not
// depend on the hour. All hour angles in radians, solar noon at 0.
struct SlopeSun {
  float coss;          // cosine of the slope
  float coslp_cosdec;  // cos(latitude of the equivalent horizontal surface) cos(declination)
  float sinlp_sindec;  // sin(latitude of the equivalent horizontal surface) sin(declination)
  float dlam;          // longitude difference of the equivalent surface
  float tset;          // sunset hour angle on the horizontal at the site
  float t1, t2;        // sunrise and sunset hour angles on the slope
};
SlopeSun slope_sun(int32_t year, int32_t month, int32_t day, float slope, float azi, float lat);
// HYRI of the step from `hour` to hour + dt on the day `sun` describes: a
// caller with many steps a day computes the day's geometry once.
void hyri_step(const SlopeSun& sun, float hour, float dt, float& hri, float& coszen);

// Radiation index of a sloping surface over the step from `hour` (local solar
// time) to hour + dt, and the step-mean cosine of the illumination angle.
// slope, azi (clockwise from north) and lat in degrees.
void HYRI(int32_t year, int32_t month, int32_t day, float hour, float dt, float slope, float azi,
          float lat, float& hri, float& coszen);
// Bristow-Campbell transmission factor from the day's temperature range.
void ATF(float& atf, float trange, int32_t month, std::span<const float, 12> dtbar, float a,
         float c);
// Incoming longwave (kJ/m2/hr) from air temperature, humidity and cloud fraction.
void QLIF(float& qli, float ta, float rh, float tk, float sigma, float cf);
