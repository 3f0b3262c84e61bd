#include "albedo.hpp"

#include <algorithm>
#include <cmath>

#include "real.hpp"

real PARTSNOW(real P, real Ta, real train, real tsnow) {
  if (Ta < tsnow) return P;
  if (Ta > train) return 0;
  return P * (train - Ta) / (train - tsnow);
}

real ALBEDO(real tausn, real cz, real depth, real aep, real abg, real avo, real anir0) {
  const real b = 2.0f;  // shape of the zenith correction
  const real fage = tausn / (1 + tausn);
  // Low sun brightens the surface; no correction above cz = 0.5.
  const real fzen = cz < 0.5f ? (1 / b) * ((1 + b) / (1 + 2 * b * cz) - 1) : 0.0f;
  const real avd = (1 - 0.2f * fage) * avo;  // visible band ages slowly
  const real avis = avd + 0.4f * fzen * (1 - avd);
  const real anird = (1 - 0.5f * fage) * anir0;  // near infrared ages fast
  const real anir = anird + 0.4f * fzen * (1 - anird);
  real albedo = (avis + anir) / 2;
  if (depth < aep) {  // shallow snow: the ground shows through
    const real r = (1 - depth / aep) * std::exp(-depth / (2 * aep));
    albedo = r * abg + (1 - r) * albedo;
  }
  return albedo;
}

void AGESN(real& tausn, real dt, real ps, real ts, real tk, real dnewsnow) {
  const real Tsk = ts + tk;
  const real r1 = std::exp(5000 * (1 / tk - 1 / Tsk));  // 1 at 0 C, smaller below
  // r1^10 is at least 1 where r1 is (a surface at 0 C), and then capped to 1.
  const real r2 = r1 >= 1 ? 1.0f : std::min<real>(std::pow(r1, 10.0f), 1.0f);
  const real r3 = 0.3f;
  tausn = tausn + 0.0036f * (r1 + r2 + r3) * dt;
  // Fresh snow renews the aged surface in proportion to what fell.
  if (ps > 0) {
    if (dnewsnow > 0)
      tausn = std::max<real>((1 - ps * dt / dnewsnow) * tausn, 0.0f);
    else
      tausn = 0;
  }
}
