/*
 * Computes precipitation's snow part; step_forcing counts the rest as rain.
 */
#include "partsnow.hpp"

double PARTSNOW(double P, double Ta, double train, double tsnow) {
  if (Ta < tsnow) return P;
  if (Ta > train) return 0;
  // Midway between the thresholds this gives P / 2.
  return P * (train - Ta) / (train - tsnow);
}
