#include "fluxes.hpp"

#include <algorithm>
#include <cmath>

#include "arrays.hpp"
#include "stability.hpp"
#include "surface_temperature.hpp"
#include "tavg.hpp"
#include "vapour.hpp"

using namespace constants;

StepConstants step_constants(const StepInputs& in) {
  const auto& param = in.param;
  const auto& sitev = in.sitev;
  const double rho = param[RHO];
  StepConstants k{};
  k.depths = damping_depths(param);
  k.DES = k.depths.snow_day;
  k.kappa1 = param[KSNOW] / (k.DES * param[DDFAC] * rho * cs);

  SurfaceInput& surface = k.surface;
  const double Tak = in.Ta + tk;
  surface.Qp = QPF(in.Prain, in.Ta, T0, in.Psnow, rhow, hf, cw, cs);
  surface.Qsn = (1 - in.A) * in.Qsi;
  surface.Qli = in.Qli;
  surface.Qnetob = in.Qnetob;
  surface.iradfl = in.iradfl;
  surface.Tak = Tak;
  surface.rhoa = sitev[APR] / (Ra * Tak);
  surface.ea = SVPW(in.Ta) * in.RH;
  surface.kneutral = in.kneutral;
  surface.Ws = in.Ws;
  surface.z = param[Z];
  surface.fstab = param[FSTAB];
  surface.apr = sitev[APR];
  surface.fc = sitev[FC];
  surface.es = param[ES];
  return k;
}

Fluxes QFM(double U, double W, const StepInputs& in, const StepConstants& k, const StepContext& ctx,
           double& refDep, CoreSink& sink) {
  const auto& param = in.param;
  const auto& sitev = in.sitev;
  const SurfaceInput& surface = k.surface;
  const double rho = param[RHO];
  const double ksnow = param[KSNOW];
  const double ddfac = param[DDFAC];
  const double fc = sitev[FC];
  const double Qp = surface.Qp;

  Fluxes f;  // every member set below
  f.Tave = TAVG(U, W, rhow, cs, T0, param[RHOG], param[DE], param[CG], hf);

  // A refrozen layer grows only on wet snow without precipitation, and only
  // while the refreezing so far stays within the daily active layer.
  if (W > 0 && in.Prain <= 0 && U > 0 && in.Psnow <= 0 && ddfac * k.DES >= in.totRefDep) {
    const double qcA = QCEST(tk, surface);
    const double qcB = QCEST(tk - 0.01, surface);
    double qc0 = 0;
    double qc1 = 0;
    GRAD(qcA, qcB, 0, -0.01, qc0, qc1);
    refDep = REFDEP(ksnow, qc0, qc1, hf, param[LC] * rho, in.dt, refDep);
  } else {
    refDep = 0;
  }

  const Conduction c = conduction_terms(W, U, refDep, f.Tave + tk, k.kappa1, k.depths, param,
                                        in.condmethod, in.dt, ctx);
  f.Ts = SRFTMP(surface, c, W, in, ctx, sink, f.Smelt);
  const double Tsk = f.Ts + tk;
  const double Tsk2 = Tsk * Tsk;
  const double Qle = (1 - fc) * param[ES] * sigma * (Tsk2 * Tsk2);
  const double Qlnet = in.Qli - Qle;
  TURBFLUX(sitev[APR], Ra, in.Ta, tk, f.Ts, param[Z], g, cp, in.kneutral, in.Ws, surface.ea, rhow,
           hs, f.Qh, f.Qe, f.E, param[FSTAB]);

  f.Mr = FMELT(U, rhow, W, hf, param[LC], in.porevol, param[KSAT], in.Prain, sink);
  f.Qm = rhow * f.Mr * (hf + cw * (f.Tave - T0));  // outflow leaves at the snow temperature
  // Part of the surface melt leaves the snow directly.
  f.Mr = f.Mr + param[FSMELT] * f.Smelt / (hf * rhow);
  f.Qm = f.Qm + param[FSMELT] * f.Smelt;

  f.Qnet = in.iradfl == 0 ? (1 - in.A) * in.Qsi + Qlnet : in.Qnetob;
  f.Q = Qp + f.Qnet + sitev[QG] + f.Qh + f.Qe - f.Qm;
  f.FM = in.Prain + in.Psnow - f.Mr - f.E;
  return f;
}

double QPF(double Prain, double Ta, double T0, double Psnow, double rhow, double hf, double cw,
           double cs) {
  // Cold air: rain arrives at the melting point, snow at air temperature;
  // warm air: the other way round.
  double Train = T0;
  double Tsnow = Ta;
  if (Ta > T0) {
    Train = Ta;
    Tsnow = T0;
  }
  // Rain carries the latent heat of fusion: the reference state is ice at T0.
  return Prain * rhow * (hf + cw * (Train - T0)) + Psnow * rhow * cs * (Tsnow - T0);
}

void TURBFLUX(double apr, double Ra, double Ta, double tk, double Ts, double z, double g, double cp,
              double kneutral, double Ws, double ea, double rhow, double hs, double& Qh, double& Qe,
              double& E, double fstab) {
  const double Tak = Ta + tk;
  const double Tsk = Ts + tk;
  const double K = RKINST(kneutral, Ws, Tak, Tsk, z, g, fstab);
  const double rhoa = apr / (Tak * Ra);
  Qh = (Ta - Ts) * rhoa * cp * K;
  const double es = SVPI(Ts);  // the surface is ice, whatever its temperature
  Qe = 0.622 * hs / (Ra * Tak) * K * (ea - es);
  E = -Qe / (rhow * hs);
}

double FMELT(double U, double rhow, double W, double hf, double lc, double porevol, double ksat,
             double Prain, CoreSink& sink) {
  double Mr = 0;
  if (U < 0) {
    Mr = 0;  // cold snow holds all its water
  } else {
    if (W <= 0) {
      Mr = Prain > 0 ? Prain : 0.0;  // rain on bare ground passes straight through
    } else {
      const double uu = std::min(U / (rhow * W * hf), 0.99);  // liquid mass fraction
      double S = 0;  // relative saturation of the pores beyond the held water
      if (uu / (1 - uu) > lc) S = (uu / ((1 - uu) * porevol) - lc / porevol) / (1 - lc / porevol);
      Mr = ksat * S * S * S;
    }
  }
  if (Mr < 0) {
    sink.console("FMELT is NEGATIVE!");
    throw PhysicsStop("FMELT is NEGATIVE!");
  }
  return Mr;
}

double REFDEP(double ksnow, double qc0, double qc1, double hf, double lcrho, double dt, double rd) {
  // Snow without liquid water has no refreezing front.
  if (lcrho <= 0) return 0;
  const double k = ksnow;
  const double D = k * k + 2 * qc1 * (qc1 / 2 * (rd * rd) + k * rd - k * qc0 * dt / (hf * lcrho));
  // Only a surface that loses energy at 0 C refreezes.
  if (qc1 != 0 && D >= 0 && qc0 <= 0) return (std::sqrt(D) - k) / qc1;
  return 0;
}

void GRAD(double q1, double q2, double t1, double t2, double& a, double& b) {
  if (t2 - t1 != 0) {
    b = (q2 - q1) / (t1 - t2);
    a = b * t1 + q1;
  }
}
