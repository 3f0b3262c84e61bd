#pragma once

#include "real.hpp"

// Saturation vapour pressure (Pa) at T (C): over water, over ice, and over the
// phase the sign of T implies. Lowe (1977) polynomials. Defined here so that
// the surface energy balance, which evaluates them at every trial surface
// temperature, has them inline.

inline real SVPW(real T) {
  const real p = 6.1078f + T * (0.44365185f + T * (0.014289458f + T * (0.00026506485f +
                  T * (3.031241e-06f + T * (2.034081e-08f + T * 6.136821e-11f)))));
  return 100 * p;
}

inline real SVPI(real T) {
  const real p = 6.109178f + T * (0.5034699f + T * (0.018860133f + T * (0.00041762236f +
                  T * (5.82472e-06f + T * (4.838803e-08f + T * 1.8388269e-10f)))));
  return 100 * p;
}

inline real SVP(real T) { return T < 0 ? SVPI(T) : SVPW(T); }
