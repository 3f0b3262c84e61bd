#pragma once

#include <cmath>

#include "arrays.hpp"

// Saturation vapour pressure (Pa) at T (C): over water, over ice, and over the
// phase the sign of T implies. Lowe (1977) polynomials. Defined here so that
// the surface energy balance, which evaluates them at every trial surface
// temperature, has them inline.

namespace vapour {

using Coefficients = double[7];  // hPa, powers 0 to 6 of T (C)

inline constexpr Coefficients WATER = {6.1078,       0.44365185,   0.014289458, 0.00026506485,
                                       3.031241e-06, 2.034081e-08, 6.136821e-11};
inline constexpr Coefficients ICE = {6.109178,    0.5034699,    0.018860133,  0.00041762236,
                                     5.82472e-06, 4.838803e-08, 1.8388269e-10};

// The polynomials hold down to -50 C. Below it the one over water falls to 0
// near -62 C and turns negative; the one over ice turns and rises again.
inline constexpr double TLOW = -50;  // C

// c0 + T (c1 + T (c2 + ... + T c6)), hPa.
constexpr double polynomial(const Coefficients& c, double T) {
  double p = c[6];
  for (int k = 5; k >= 0; --k) p = c[k] + T * p;
  return p;
}

// Its derivative with respect to T, hPa/K.
constexpr double derivative(const Coefficients& c, double T) {
  double d = 6 * c[6];
  for (int k = 5; k >= 1; --k) d = k * c[k] + T * d;
  return d;
}

// Below TLOW the pressure follows the Clausius-Clapeyron form
// e = e(TLOW) exp(b (1/TLOWK - 1/TK)) in kelvin, with b (K) matched to the
// polynomial's slope at TLOW, so that it joins it smoothly, stays positive
// and falls to 0 at absolute zero.
inline double below_range(const Coefficients& c, double T) {
  const double TK = T + constants::tk;
  if (!(TK > 0)) return 0;
  const double TLOWK = TLOW + constants::tk;
  const double elow = polynomial(c, TLOW);
  const double b = derivative(c, TLOW) / elow * TLOWK * TLOWK;
  return 100 * elow * std::exp(b * (1 / TLOWK - 1 / TK));
}

}  // namespace vapour

inline double SVPW(double T) {
  if (T < vapour::TLOW) return vapour::below_range(vapour::WATER, T);
  return 100 * vapour::polynomial(vapour::WATER, T);
}

inline double SVPI(double T) {
  if (T < vapour::TLOW) return vapour::below_range(vapour::ICE, T);
  return 100 * vapour::polynomial(vapour::ICE, T);
}

inline double SVP(double T) { return T < 0 ? SVPI(T) : SVPW(T); }
