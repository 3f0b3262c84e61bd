#pragma once
// The fast path of reading numbers: a plain decimal with at most 19 digits
// and an optional exponent (-3.25, 0.0000000, 850, 8.310439e-05, 1E+3), read
// without a general-purpose parser and rounded once, exactly as one would.
//
// The digits m (below 2^53) and the power of ten 10^k (|k| <= 22) are exact
// 8-byte reals, so m * 10^k and m / 10^k are the exact value rounded once to
// 8 bytes. For a 4-byte real that rounding is followed by a second one, which
// can differ from rounding the exact value once only where the first lands
// exactly halfway between two 4-byte reals; that case, numbers outside the
// normal range of a real, a leading '+', more digits, nan and inf are left to
// the caller's general path (std::from_chars).

#include <bit>
#include <cstdint>
#include <limits>

#include "real.hpp"

// Reads the decimal at [p, e); on success sets v, moves p past the number
// (to what follows it, which the caller checks) and returns true. Otherwise
// leaves p alone and returns false.
inline bool plain_decimal(const char*& p, const char* e, real& v) {
  static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* q = p;
  const bool negative = q < e && *q == '-';
  q += negative;
  uint64_t m = 0;  // wraps past 19 digits, which are refused below
  const char* first = q;
  while (q < e && static_cast<unsigned>(*q - '0') < 10) m = m * 10 + static_cast<unsigned>(*q++ - '0');
  int32_t digits = static_cast<int32_t>(q - first);
  int32_t power = 0;
  if (q < e && *q == '.') {
    const char* point = ++q;
    while (q < e && static_cast<unsigned>(*q - '0') < 10) m = m * 10 + static_cast<unsigned>(*q++ - '0');
    power = -static_cast<int32_t>(q - point);
    digits -= power;
  }
  if (digits < 1 || digits > 19 || m > (uint64_t{1} << 53)) return false;
  if (q < e && (*q == 'e' || *q == 'E')) {
    const char* x = q + 1;
    const bool below = x < e && *x == '-';
    x += (x < e && (*x == '-' || *x == '+'));
    const char* exponent_first = x;
    int32_t exponent = 0;
    while (x < e && static_cast<unsigned>(*x - '0') < 10 && x - exponent_first < 4)
      exponent = exponent * 10 + (*x++ - '0');
    if (x == exponent_first || (x < e && static_cast<unsigned>(*x - '0') < 10)) return false;
    power += below ? -exponent : exponent;
    q = x;
  }
  if (power < -22 || power > 22) return false;
  const double d = power < 0 ? static_cast<double>(m) / POWERS[-power]
                             : static_cast<double>(m) * POWERS[power];
  if constexpr (sizeof(real) < sizeof(double)) {
    if (d != 0 && (d < std::numeric_limits<real>::min() || d > std::numeric_limits<real>::max()))
      return false;
    // Halfway between two 4-byte reals: of the 29 bits below a 4-byte real's
    // last, the first is set and the others clear.
    if ((std::bit_cast<uint64_t>(d) & 0x1FFFFFFF) == 0x10000000) return false;
  }
  const real r = static_cast<real>(d);
  v = negative ? -r : r;
  p = q;
  return true;
}
