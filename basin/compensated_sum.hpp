#pragma once

#include "real.hpp"

// Float sums of many small amounts that carry their rounding forward.

// Adds x to sum, taking off first what the previous additions lost (carry)
// and keeping what this one loses (compensated summation). A real sum of
// metres of water that takes tens of thousands of small steps a year drifts
// by their rounding, which does not average out when the steps are alike
// (some 1e-4 m in 30 years of hourly records); this one stays within the
// rounding of the sum itself.
inline void compensated_add(real& sum, real& carry, real x) {
  const real y = x - carry;
  const real t = sum + y;
  carry = (t - sum) - y;
  sum = t;
}

// A run total in real storage.
struct RunTotal {
  real sum = 0;
  real carry = 0;
  void add(real x) { compensated_add(sum, carry, x); }
};
