#pragma once

#include "real.hpp"

// Real sums of many small amounts that carry their rounding forward.

// Adds x to sum, taking off first what the previous additions lost (carry)
// and keeping what this one loses (compensated summation). A real sum of
// metres of water that takes tens of thousands of small steps a year drifts
// by their rounding, which does not average out when the steps are alike
// (some 1e-3 m in a century of hourly steps); this one stays within the
// rounding of the sum itself. The addition is worked in double, so that the
// amount x of a step keeps its own digits until it meets the sum.
inline void compensated_add(real& sum, real& carry, double x) {
  const double y = x - carry;
  const real t = static_cast<real>(sum + y);
  carry = static_cast<real>((static_cast<double>(t) - sum) - y);
  sum = t;
}

// A run total in real storage: the total and what its rounding still owes it.
struct RunTotal {
  real sum = 0;
  real carry = 0;
  void add(double x) { compensated_add(sum, carry, x); }
};
