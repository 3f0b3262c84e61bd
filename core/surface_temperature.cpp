#include "surface_temperature.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "arrays.hpp"
#include "format_real.hpp"
#include "real.hpp"
#include "stability.hpp"
#include "vapour.hpp"

using namespace constants;

namespace {

// The layer reached by a temperature wave of damping depth d: within the snow
// when the snow is deeper than ddfac such depths, otherwise snow over ground,
// whose damping depths for the wave are dsnow and dground.
void active_layer(double d, double dsnow, double dground, double zs, std::span<const real> param,
                  double& conduct, double& ze) {
  const double ddfac = param[DDFAC];
  if (ddfac * d <= zs) {
    conduct = param[KSNOW] / (ddfac * d);
    ze = ddfac * d;
  } else {
    conduct = LANE(param[KSNOW], param[KGROUND], zs, dsnow, dground, ddfac, ze) / ze;
  }
}

// Damping depth sqrt(2 kappa / w) of a medium of conductivity k, density rho
// and specific heat c for the frequency w.
double damping_depth(double k, double rho, double c, double w) {
  const double kappa = k / (rho * c);
  return std::sqrt(2 * kappa / w);
}

// Surface energy input minus the conducted heat Qhs, at Ts (K).
inline double surface_balance(double Ts, const SurfaceInput& s, double Qhs) {
  const double K = RKINST(s.kneutral, s.Ws, s.Tak, Ts, s.z, g, s.fstab);
  double balance = s.Qp + (s.Tak - Ts) * s.rhoa * cp * K +
                   (s.ea - SVP(Ts - tk)) * hs * s.rhoa * 0.622 * K / s.apr - Qhs;
  if (s.iradfl == 0) {
    const double Ts2 = Ts * Ts;
    balance = balance + s.Qsn + s.Qli - (1 - s.fc) * s.es * sigma * (Ts2 * Ts2);
  } else {
    balance = balance + s.Qnetob;
  }
  return balance;
}

// Heat conducted from the surface at Ts (K) into the snow and ground.
inline double conducted_heat(double Ts, const Conduction& c, const StepContext& ctx) {
  switch (c.condmethod) {
    case 1:  // surface layer of fixed thickness, whatever the snow depth
      return c.rhocskappa1 * (Ts - c.TaveK);
    case 2:
      return c.CONDUCT * (Ts - c.TaveK);
    case 3:  // force-restore
      return c.CONDUCT * (Ts - c.TaveK) + c.CR * (Ts - ctx.TsPrevK) / c.wdt;
    default:           // modified force-restore with a second, slow wave
      if (c.refrozen)  // a refrozen layer over wet snow at 0 C
        return c.CONDUCT * c.ZE * (Ts - tk) / c.refDep;
      return c.CR * (Ts - ctx.TsPrevK) / c.wdt + c.CONDUCT * (Ts - ctx.TsAveK) + c.slow;
  }
}

const double tol = 0.05;  // K

// Secant iteration from the air temperature; false when it does not settle
// within tol or strays below Tak - 50 K.
template <class Residual>
bool secant_surface_temperature(const Residual& surfeb, double Tak, double& Ts) {
  const double frac = (273 - tol) / 273;
  Ts = Tak;
  double er = 2 * tol;
  int n = 0;
  while (er > tol && n < 10) {
    const double Tlast = Ts;
    const double F1 = surfeb(Ts);
    const double F2 = surfeb(frac * Ts);
    Ts = Ts - (1 - frac) * Ts * F1 / (F1 - F2);
    if (Ts < Tak - 50) return false;
    er = std::fabs(Ts - Tlast);
    n = n + 1;
  }
  return er <= tol;
}

void write_when(const StepInputs& in, CoreSink& sink) {
  sink.console("Date: " + format_real(in.mtime[TIME_YEAR]) + " " +
               format_real(in.mtime[TIME_MONTH]) + " " + format_real(in.mtime[TIME_DAY]));
  sink.console("Time: " + format_real(in.mtime[TIME_HOUR]));
  sink.console("Model element: " + format_real(in.mtime[TIME_ELEMENT]));
}

// Bisection, in the normal bracket around the air temperature or, when that
// holds no root, in the large one. The last midpoint is the result; with no
// root in either bracket the surface is taken at 0 C.
template <class Residual>
double bisect_surface_temperature(const Residual& surfeb, double Tak, const StepInputs& in,
                                  CoreSink& sink) {
  double low = Tak - 20;
  double high = Tak + 10;
  double F1 = surfeb(low);
  double F2 = surfeb(high);
  bool large = false;
  if (!(F1 * F2 <= 0)) {
    low = Tak - 150;
    high = Tak + 100;
    F1 = surfeb(low);
    F2 = surfeb(high);
    large = true;
    if (F1 * F2 > 0) {
      sink.console("Bisection surface temperature solution failed with large range");
      write_when(in, sink);
      sink.console("A surface temperature of 273 K assumed");
      return tk;
    }
    sink.console("Bisection surface temperature solution with large range");
    write_when(in, sink);
    sink.console("This is not a critical problem unless it happens frequently");
    sink.console("and solution below appears incorrect");
  }
  // A bracket narrower than the tolerance takes no halving: at air
  // temperatures far beyond any weather its ends round to the same double.
  const double halvings = std::log((high - low) / tol) / 0.6931472;
  const int n = halvings > 0 ? static_cast<int>(halvings) : 0;
  double Ts = (high + low) / 2;
  double F = 0;
  for (int i = 0; i < n; ++i) {
    Ts = (high + low) / 2;
    F = surfeb(Ts);
    if (F > 0)
      low = Ts;
    else
      high = Ts;
  }
  if (large) {
    sink.console("Surface temperature: " + format_real(static_cast<real>(Ts)) + " K");
    sink.console("Energy closure: " + format_real(static_cast<real>(F)));
    sink.console("Iterations: " + std::to_string(n));
  }
  return Ts;
}

}  // namespace

DampingDepths damping_depths(std::span<const real> param) {
  DampingDepths d{};
  d.snow_day = damping_depth(param[KSNOW], param[RHO], cs, w1day);
  d.ground_day = damping_depth(param[KGROUND], param[RHOG], param[CG], w1day);
  d.snow_low = damping_depth(param[KSNOW], param[RHO], cs, param[WLOW]);
  d.ground_low = damping_depth(param[KGROUND], param[RHOG], param[CG], param[WLOW]);
  return d;
}

Conduction conduction_terms(double W, double U, double refDep, double TaveK, double kappa1,
                            const DampingDepths& depths, std::span<const real> param,
                            int32_t condmethod, double dt, const StepContext& ctx) {
  const double rho = param[RHO];
  const double ddfac = param[DDFAC];
  Conduction c;  // every member set below: zeroing the record first is a memset per evaluation
  c.condmethod = condmethod;
  c.rhocskappa1 = rho * cs * kappa1;
  c.TaveK = TaveK;
  c.wdt = w1day * dt;
  c.refDep = refDep;
  c.refrozen = U > 0 && refDep > 0 && refDep <= ddfac * depths.snow_day;
  const double zs = rhow * W / rho;  // snow depth, m
  active_layer(depths.snow_day, depths.snow_day, depths.ground_day, zs, param, c.CONDUCT, c.ZE);
  c.CR = (c.CONDUCT / (c.ZE / ddfac)) * c.ZE;
  if (condmethod < 1 || condmethod > 3) {
    // The slow wave penetrates as deep as the ground's diffusivity lets it.
    double ZE2 = 0;
    active_layer(depths.ground_low, depths.snow_low, depths.ground_low, zs, param, c.CONDUCT2, ZE2);
    c.CR2 = (c.CONDUCT2 / (ZE2 / ddfac)) * ZE2;
    c.slow = c.CR2 * (ctx.TsAveK - ctx.TaveAveK);
  } else {
    c.CONDUCT2 = c.CR2 = c.slow = 0;  // methods 1 to 3 have no slow wave
  }
  return c;
}

double QCEST(double Ts, const SurfaceInput& s) { return surface_balance(Ts, s, 0); }

double SURFEB(double Ts, const SurfaceInput& s, const Conduction& c, const StepContext& ctx) {
  return surface_balance(Ts, s, conducted_heat(Ts, c, ctx));
}

double SRFTMP(const SurfaceInput& s, const Conduction& c, double W, const StepInputs& in,
              const StepContext& ctx, CoreSink& sink, double& Smelt) {
  SurfaceInput surface = s;
  // Rain on bare ground runs off without warming the surface.
  if (surface.Qp > 0 && W <= 0) surface.Qp = 0;
  const auto surfeb = [&](double T) { return SURFEB(T, surface, c, ctx); };

  double Ts = 0;
  if (!secant_surface_temperature(surfeb, surface.Tak, Ts))
    Ts = bisect_surface_temperature(surfeb, surface.Tak, in, sink);

  const double Tsc = Ts - tk;
  if (Tsc > 0 && W > 0) {
    // Snow holds the surface at 0 C; the surplus melts it.
    Smelt = surfeb(tk);
    return 0;
  }
  Smelt = 0;
  return Tsc;
}

double LANE(double k1, double k2, double zs, double d1, double d2, double r, double& ZE) {
  // r damping depths: as many as the snow holds, the rest in the ground
  const double b = std::min(zs / d1, r);
  const double a = std::max(r - zs / d1, 0.0);
  const double R = b * d1 / k1 + a * d2 / k2;
  ZE = b * d1 + a * d2;
  return R != 0 ? ZE / R : 0.0;
}
