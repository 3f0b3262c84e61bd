#include "fluxes.hpp"

#include <algorithm>
#include <cmath>

#include "arrays.hpp"
#include "real.hpp"
#include "stability.hpp"
#include "surface_temperature.hpp"
#include "tavg.hpp"
#include "vapour.hpp"

using namespace constants;

StepConstants step_constants(const StepInputs& in) {
  const auto& param = in.param;
  const auto& sitev = in.sitev;
  const real rho = param[RHO];
  StepConstants k{};
  k.depths = damping_depths(param);
  k.DES = k.depths.snow_day;
  k.kappa1 = param[KSNOW] / (k.DES * param[DDFAC] * rho * cs);

  SurfaceInput& surface = k.surface;
  const real Tak = in.Ta + tk;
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

Fluxes QFM(real U, real W, const StepInputs& in, const StepContext& ctx, real& refDep,
           CoreSink& sink) {
  return QFM(U, W, in, step_constants(in), ctx, refDep, sink);
}

Fluxes QFM(real U, real W, const StepInputs& in, const StepConstants& k, const StepContext& ctx,
           real& refDep, CoreSink& sink) {
  const auto& param = in.param;
  const auto& sitev = in.sitev;
  const SurfaceInput& surface = k.surface;
  const real rho = param[RHO];
  const real ksnow = param[KSNOW];
  const real ddfac = param[DDFAC];
  const real fc = sitev[FC];
  const real Qp = surface.Qp;

  Fluxes f{};
  f.Tave = TAVG(U, W, rhow, cs, T0, param[RHOG], param[DE], param[CG], hf);

  // A refrozen layer grows only on wet snow without precipitation, and only
  // while the refreezing so far stays within the daily active layer.
  if (W > 0 && in.Prain <= 0 && U > 0 && in.Psnow <= 0 && ddfac * k.DES >= in.totRefDep) {
    const real qcA = QCEST(tk, surface);
    const real qcB = QCEST(tk - 0.01f, surface);
    real qc0 = 0;
    real qc1 = 0;
    GRAD(qcA, qcB, 0, -0.01f, qc0, qc1);
    refDep = REFDEP(ksnow, qc0, qc1, hf, param[LC] * rho, in.dt, refDep);
  } else {
    refDep = 0;
  }

  const Conduction c = conduction_terms(W, U, refDep, f.Tave + tk, k.kappa1, k.depths, param,
                                        in.condmethod, in.dt, ctx);
  f.Ts = SRFTMP(surface, c, W, in, ctx, sink, f.Smelt);
  const real Tsk = f.Ts + tk;
  const real Tsk2 = Tsk * Tsk;
  const real Qle = (1 - fc) * param[ES] * sigma * (Tsk2 * Tsk2);
  const real Qlnet = in.Qli - Qle;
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

real QPF(real Prain, real Ta, real T0, real Psnow, real rhow, real hf, real cw,
          real cs) {
  // Cold air: rain arrives at the melting point, snow at air temperature;
  // warm air: the other way round.
  real Train = T0;
  real Tsnow = Ta;
  if (Ta > T0) {
    Train = Ta;
    Tsnow = T0;
  }
  // Rain carries the latent heat of fusion: the reference state is ice at T0.
  return Prain * rhow * (hf + cw * (Train - T0)) + Psnow * rhow * cs * (Tsnow - T0);
}

void TURBFLUX(real apr, real Ra, real Ta, real tk, real Ts, real z, real g, real cp,
              real kneutral, real Ws, real ea, real rhow, real hs, real& Qh, real& Qe,
              real& E, real fstab) {
  const real Tak = Ta + tk;
  const real Tsk = Ts + tk;
  const real K = RKINST(kneutral, Ws, Tak, Tsk, z, g, fstab);
  const real rhoa = apr / (Tak * Ra);
  Qh = (Ta - Ts) * rhoa * cp * K;
  const real es = SVPI(Ts);  // the surface is ice, whatever its temperature
  Qe = 0.622f * hs / (Ra * Tak) * K * (ea - es);
  E = -Qe / (rhow * hs);
}

real FMELT(real U, real rhow, real W, real hf, real lc, real porevol, real ksat,
            real Prain, CoreSink& sink) {
  real Mr = 0;
  if (U < 0) {
    Mr = 0;  // cold snow holds all its water
  } else {
    if (W <= 0) {
      Mr = Prain > 0 ? Prain : 0.0f;  // rain on bare ground passes straight through
    } else {
      const real uu = std::min<real>(U / (rhow * W * hf), 0.99f);  // liquid mass fraction
      real S = 0;  // relative saturation of the pores beyond the held water
      if (uu / (1 - uu) > lc)
        S = (uu / ((1 - uu) * porevol) - lc / porevol) / (1 - lc / porevol);
      Mr = ksat * S * S * S;
    }
  }
  if (Mr < 0) {
    sink.console("FMELT is NEGATIVE!");
    throw PhysicsStop("FMELT is NEGATIVE!");
  }
  return Mr;
}

real REFDEP(real ksnow, real qc0, real qc1, real hf, real lcrho, real dt, real rd) {
  // Snow without liquid water has no refreezing front.
  if (lcrho <= 0) return 0;
  const real k = ksnow;
  const real D = k * k + 2 * qc1 * (qc1 / 2 * (rd * rd) + k * rd - k * qc0 * dt / (hf * lcrho));
  // Only a surface that loses energy at 0 C refreezes.
  if (qc1 != 0 && D >= 0 && qc0 <= 0) return (std::sqrt(D) - k) / qc1;
  return 0;
}

void GRAD(real q1, real q2, real t1, real t2, real& a, real& b) {
  if (t2 - t1 != 0) {
    b = (q2 - q1) / (t1 - t2);
    a = b * t1 + q1;
  }
}
