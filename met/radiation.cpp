#include "radiation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "arrays.hpp"
#include "calendar.hpp"
#include "format_real.hpp"
#include "real.hpp"
#include "vapour.hpp"

constexpr real pi = constants::pi;  // the solar geometry computes in real

namespace {

constexpr real crad = pi / 180;  // degrees to radians

// Sunset hour angle (rad) for x = tan(latitude)·tan(declination): pi when the
// sun never sets, 0 when it never rises.
real sunset_angle(real x) {
  if (x > 1) return pi;
  if (x < -1) return 0;
  return std::acos(-x);
}

// Integral of the cosine of the illumination angle on the slope over the hour
// angles from `a` to `b`, counting only where the sun is above the horizontal
// horizon and in front of the slope. The slope's sunlit period repeats every
// day: when its sunrise lies before -pi (or its sunset after pi), the shifted
// period lights the other end of the same day too.
real sunlit_integral(const SlopeSun& g, real a, real b) {
  real sum = 0;
  for (const real shift : {real(0), 2 * pi, -2 * pi}) {
    const real lower = std::max({-g.tset, g.t1 + shift, a});
    const real upper = std::min({g.tset, g.t2 + shift, b});
    if (upper > lower)
      sum += g.coslp_cosdec * (std::sin(upper + g.dlam) - std::sin(lower + g.dlam)) +
             g.sinlp_sindec * (upper - lower);
  }
  return sum;
}

}  // namespace

SlopeSun slope_sun(int32_t year, int32_t month, int32_t day, real slope, real azi, real lat) {
  // 90 degrees times pi/180 lies beyond the true pi/2 (pi = 3.1415927 is
  // larger than the true pi, by more than a double's rounding), and its
  // tangent has the wrong sign: a latitude of 90 degrees, and the equivalent
  // latitude, stop at the real just short of the true pi/2.
  const real pole = std::nextafter(static_cast<real>(std::numbers::pi / 2), real(0));
  const real s = slope * crad;
  const real b = azi * crad;
  const real phi = std::clamp(lat * crad, -pole, pole);

  SlopeSun g;
  g.coss = std::cos(s);
  const real jd = static_cast<real>(JULIAN(year, month, day));
  const real dec = crad * 23.5f * std::sin((jd - 82) * real(0.017214207));
  // Rounding can carry the sine just past 1 on steep pole-facing slopes.
  const real lp = std::clamp(
      std::asin(std::clamp(std::sin(phi) * std::cos(s) + std::cos(phi) * std::sin(s) * std::cos(b),
                           real(-1), real(1))),
      -pole, pole);
  g.coslp_cosdec = std::cos(lp) * std::cos(dec);
  g.sinlp_sindec = std::sin(lp) * std::sin(dec);
  g.tset = sunset_angle(std::tan(phi) * std::tan(dec));
  g.dlam = std::atan2(std::sin(s) * std::sin(b),
                      std::cos(s) * std::cos(phi) - std::sin(phi) * std::sin(s) * std::cos(b));
  const real y = std::tan(dec) * std::tan(lp);
  if (y > 1) {
    g.t1 = -pi;
    g.t2 = pi;
  } else if (y < -1) {
    g.t1 = g.t2 = 0;
  } else {
    const real ts = std::acos(-y);
    g.t1 = -ts - g.dlam;
    g.t2 = ts - g.dlam;
  }
  return g;
}

void hyri_step(const SlopeSun& g, real hour, real dt, real& hri, real& coszen) {
  const real t = (hour - 12) * pi / 12;  // hour angle at the start of the step
  const real delt = pi * dt / 12;        // the step as an angle
  real integral = sunlit_integral(g, t, t + delt);
  // A step that runs past midnight goes on from hour angle -pi, with the same
  // day's geometry (steps are at most a day long).
  if (t + delt > pi) integral += sunlit_integral(g, -pi, t + delt - 2 * pi);

  hri = integral / (g.coss * delt);
  coszen = g.coss * hri;
}

void HYRI(int32_t year, int32_t month, int32_t day, real hour, real dt, real slope, real azi,
          real lat, real& hri, real& coszen) {
  hyri_step(slope_sun(year, month, day, slope, azi, lat), hour, dt, hri, coszen);
}

void ATF(real& atf, real trange, int32_t month, std::span<const real, 12> dtbar, real a, real c) {
  const real b = real(0.036) * std::exp(-real(0.154) * dtbar[month - 1]);
  // No range (or a negative one, when the next day's minimum lies above the
  // day's maximum) means no transmission.
  atf = trange > 0 ? a * (1 - std::exp(-b * std::pow(trange, c))) : real(0);
}

void QLIF(real& qli, real ta, real rh, real tk, real sigma, real cf) {
  const real ea = SVPW(ta) * rh;  // Pa
  const real tak = ta + tk;
  const real ec =
      real(1.08) * (1 - std::exp(-std::pow(ea / 100, tak / 2016)));  // clear-sky emissivity
  qli = (cf + (1 - cf) * ec) * sigma * tak * tak * tak * tak;
}

real slope_shortwave(real qsiobs, real hri, real hri0, int32_t year, int32_t month, int32_t day,
                     real hour, CoreSink& sink) {
  using constants::io;
  if (hri0 > 0) {
    const real tau = std::min<real>(qsiobs / (hri0 * io), taumax);
    return tau * hri * io;
  }
  if (qsiobs != 0) {
    sink.console(NIGHT_WARNING);
    sink.console("incident radiation of " + format_real(qsiobs));
    sink.console("at date " + std::to_string(year) + " " + std::to_string(month) + " " +
                 std::to_string(day) + " " + format_real(hour));
  }
  return qsiobs;
}
