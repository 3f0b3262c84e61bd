#pragma once
// Float sums of many small amounts that carry their rounding forward.

// Adds x to sum, taking off first what the previous additions lost (carry)
// and keeping what this one loses (compensated summation). A float sum of
// metres of water that takes tens of thousands of small steps a year drifts
// by their rounding, which does not average out when the steps are alike
// (some 1e-4 m in 30 years of hourly records); this one stays within the
// rounding of the sum itself.
inline void compensated_add(float& sum, float& carry, float x) {
  const float y = x - carry;
  const float t = sum + y;
  carry = (t - sum) - y;
  sum = t;
}

// A run total in float storage.
struct RunTotal {
  float sum = 0;
  float carry = 0;
  void add(float x) { compensated_add(sum, carry, x); }
};
