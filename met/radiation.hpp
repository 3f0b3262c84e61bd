#pragma once
// Solar radiation index, atmospheric transmission and incoming longwave.

#include <cstdint>
#include <span>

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
