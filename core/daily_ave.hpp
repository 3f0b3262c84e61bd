#pragma once
#include <cstdint>
#include <span>

#include "real.hpp"

// Mean of the first n values strictly greater than threshold, or 0 when
// there is none: the running 24-hour average of a history whose empty slots
// hold -9999. Inline: SNOWTOV2 takes two of them at every step.
inline double DAILY_AVE(std::span<const real> values, int32_t n, double threshold) {
  double sum = 0;
  int32_t count = 0;
  for (int32_t j = 0; j < n; ++j) {
    // Adding 0 for an ignored slot leaves the sum as it is (the sum starts at
    // +0 and never becomes -0), and the loop runs without a branch.
    const bool counted = values[j] > threshold;
    sum = sum + (counted ? values[j] : 0.0);
    count = count + (counted ? 1 : 0);
  }
  return count > 0 ? sum / static_cast<double>(count) : 0.0;
}
