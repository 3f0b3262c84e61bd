#pragma once
// Stability-corrected turbulent transfer conductance (m/hr) from the neutral
// conductance Kn (m/hr), wind speed Ws (m/s), air and surface temperatures
// Tak, Ts (K), measurement height z (m), gravity g and the blending fstab.
// Defined here so that the surface energy balance has it inline.

#include <algorithm>
#include <cmath>

inline double RKINST(double Kn, double Ws, double Tak, double Ts, double z, double g,
                     double fstab) {
  double Kst = 0;  // no wind, no turbulent exchange
  if (Ws > 0) {
    const double Ri = (Tak - Ts) * g * z / (Ws * Ws * Tak);  // bulk Richardson number
    if (Ri >= 0) {
      Kst = Kn / (1 + 10 * Ri);  // stable air damps the exchange
    } else {
      // Unstable air enhances the exchange, up to 3 times. Beyond 4.33 the
      // power exceeds 3 (3^(4/3) = 4.3267), so the cap holds without it.
      // x^0.75 as sqrt(x) sqrt(sqrt(x)): the same to the last bits or two,
      // at a fraction of the cost of a power at every trial surface
      // temperature.
      const double x = 1 - 16 * Ri;
      const double r = std::sqrt(x);
      Kst = Kn * (x > 4.34 ? 3.0 : std::min(r * std::sqrt(r), 3.0));
    }
  }
  return Kn + fstab * (Kst - Kn);
}
