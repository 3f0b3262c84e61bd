#include "stability.hpp"

#include <algorithm>
#include <cmath>

float RKINST(float Kn, float Ws, float Tak, float Ts, float z, float g, float fstab) {
  float Kst = 0;  // no wind, no turbulent exchange
  if (Ws > 0) {
    const float Ri = (Tak - Ts) * g * z / (Ws * Ws * Tak);  // bulk Richardson number
    if (Ri >= 0)
      Kst = Kn / (1 + 10 * Ri);  // stable air damps the exchange
    else
      Kst = Kn * std::min(std::pow(1 - 16 * Ri, 0.75f), 3.0f);  // unstable air enhances it, up to 3 times
  }
  return Kn + fstab * (Kst - Kn);
}
