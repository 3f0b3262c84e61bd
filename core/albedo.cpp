#include "albedo.hpp"

#include <algorithm>
#include <cmath>

float PARTSNOW(float P, float Ta, float train, float tsnow) {
  if (Ta < tsnow) return P;
  if (Ta > train) return 0;
  return P * (train - Ta) / (train - tsnow);
}

float ALBEDO(float tausn, float cz, float depth, float aep, float abg, float avo, float anir0) {
  const float b = 2.0f;  // shape of the zenith correction
  const float fage = tausn / (1 + tausn);
  // Low sun brightens the surface; no correction above cz = 0.5.
  const float fzen = cz < 0.5f ? (1 / b) * ((1 + b) / (1 + 2 * b * cz) - 1) : 0.0f;
  const float avd = (1 - 0.2f * fage) * avo;  // visible band ages slowly
  const float avis = avd + 0.4f * fzen * (1 - avd);
  const float anird = (1 - 0.5f * fage) * anir0;  // near infrared ages fast
  const float anir = anird + 0.4f * fzen * (1 - anird);
  float albedo = (avis + anir) / 2;
  if (depth < aep) {  // shallow snow: the ground shows through
    const float r = (1 - depth / aep) * std::exp(-depth / (2 * aep));
    albedo = r * abg + (1 - r) * albedo;
  }
  return albedo;
}

void AGESN(float& tausn, float dt, float ps, float ts, float tk, float dnewsnow) {
  const float Tsk = ts + tk;
  const float r1 = std::exp(5000 * (1 / tk - 1 / Tsk));  // 1 at 0 C, smaller below
  // r1^10 is at least 1 where r1 is (a surface at 0 C), and then capped to 1.
  const float r2 = r1 >= 1 ? 1.0f : std::min(std::pow(r1, 10.0f), 1.0f);
  const float r3 = 0.3f;
  tausn = tausn + 0.0036f * (r1 + r2 + r3) * dt;
  // Fresh snow renews the aged surface in proportion to what fell.
  if (ps > 0) {
    if (dnewsnow > 0)
      tausn = std::max((1 - ps * dt / dnewsnow) * tausn, 0.0f);
    else
      tausn = 0;
  }
}
