/*
 * Float overloads that evaluate the polynomials at any T, without the exponential continuation the
 * double ones switch to below -50 C.
 */
#include "vapour.hpp"

float SVPW(float T) {
  const float p = 6.1078f + T * (0.44365185f + T * (0.014289458f + T * (0.00026506485f +
                  T * (3.031241e-06f + T * (2.034081e-08f + T * 6.136821e-11f)))));
  // From hPa to Pa.
  return 100 * p;
}

float SVPI(float T) {
  const float p = 6.109178f + T * (0.5034699f + T * (0.018860133f + T * (0.00041762236f +
                  T * (5.82472e-06f + T * (4.838803e-08f + T * 1.8388269e-10f)))));
  return 100 * p;
}

float SVP(float T) { return T < 0 ? SVPI(T) : SVPW(T); }
