/*
 * Averages, in single precision, those of the first n values that exceed a threshold.
 */
#include "daily_ave.hpp"

float DAILY_AVE(std::span<const float> values, int32_t n, float threshold) {
  float sum = 0;
  int32_t count = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (values[j] > threshold) {
      sum = sum + values[j];
      count = count + 1;
    }
  }
  // No value counted gives 0 instead of 0/0, a NaN.
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}
