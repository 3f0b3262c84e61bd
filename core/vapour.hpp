#pragma once

// Saturation vapour pressure (Pa) at T (C): over water, over ice, and over the
// phase the sign of T implies. Lowe (1977) polynomials. Defined here so that
// the surface energy balance, which evaluates them at every trial surface
// temperature, has them inline.

inline double SVPW(double T) {
  const double p =
      6.1078 +
      T * (0.44365185 +
           T * (0.014289458 +
                T * (0.00026506485 + T * (3.031241e-06 + T * (2.034081e-08 + T * 6.136821e-11)))));
  return 100 * p;
}

inline double SVPI(double T) {
  const double p =
      6.109178 +
      T * (0.5034699 +
           T * (0.018860133 +
                T * (0.00041762236 + T * (5.82472e-06 + T * (4.838803e-08 + T * 1.8388269e-10)))));
  return 100 * p;
}

inline double SVP(double T) { return T < 0 ? SVPI(T) : SVPW(T); }
