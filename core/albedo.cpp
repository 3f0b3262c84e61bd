#include "albedo.hpp"

#include <algorithm>
#include <cmath>

double ALBEDO(double tausn, double cz, double depth, double aep, double abg, double avo,
              double anir0) {
  const double b = 2.0;  // shape of the zenith correction
  const double fage = tausn / (1 + tausn);
  // Low sun brightens the surface; no correction above cz = 0.5.
  const double fzen = cz < 0.5 ? (1 / b) * ((1 + b) / (1 + 2 * b * cz) - 1) : 0.0;
  const double avd = (1 - 0.2 * fage) * avo;  // visible band ages slowly
  const double avis = avd + 0.4 * fzen * (1 - avd);
  const double anird = (1 - 0.5 * fage) * anir0;  // near infrared ages fast
  const double anir = anird + 0.4 * fzen * (1 - anird);
  double albedo = (avis + anir) / 2;
  if (depth < aep) {  // shallow snow: the ground shows through
    const double r = (1 - depth / aep) * std::exp(-depth / (2 * aep));
    albedo = r * abg + (1 - r) * albedo;
  }
  return albedo;
}

void AGESN(double& tausn, double dt, double ps, double ts, double tk, double dnewsnow) {
  const double Tsk = ts + tk;
  const double r1 = std::exp(5000 * (1 / tk - 1 / Tsk));  // 1 at 0 C, smaller below
  // r1^10 is at least 1 where r1 is (a surface at 0 C), and then capped to 1;
  // below, (r1^5)^2 by multiplication.
  const double r1sq = r1 * r1;
  const double r1pow5 = r1sq * r1sq * r1;
  const double r2 = r1 >= 1 ? 1.0 : std::min(r1pow5 * r1pow5, 1.0);
  const double r3 = 0.3;
  tausn = tausn + 0.0036 * (r1 + r2 + r3) * dt;
  // Fresh snow renews the aged surface in proportion to what fell.
  if (ps > 0) {
    if (dnewsnow > 0)
      tausn = std::max((1 - ps * dt / dnewsnow) * tausn, 0.0);
    else
      tausn = 0;
  }
}
