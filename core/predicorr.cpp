#include "predicorr.hpp"

#include <algorithm>
#include <cmath>

#include "arrays.hpp"
#include "real.hpp"

using namespace constants;

namespace {

// The water equivalent may not go negative: when the update overshoots, the
// fluxes are rescaled to land on zero.
void keep_nonnegative(real& Wnew, real W, real dt, Fluxes& f, real FMref, real fac,
                      const StepInputs& in) {
  if (Wnew < 0) {
    Wnew = 0;
    PREHELP(Wnew, W, dt, f.FM, FMref, fac, in.Psnow, in.Prain, f.E, rhow, hf, f.Q, f.Qm, f.Mr,
            f.Qe, hs);
  }
}

// Trapezoidal corrector against the start-of-step fluxes f0.
void correct(real U, real W, real dt, const Fluxes& f0, Fluxes& f, const StepInputs& in,
             real& U2, real& W2) {
  W2 = W + dt / 2 * (f0.FM + f.FM);
  keep_nonnegative(W2, W, dt, f, f0.FM, 2, in);
  U2 = U + dt / 2 * (f0.Q + f.Q);
}

}  // namespace

Fluxes PREDICORR(const StepInputs& in, const StepContext& ctx, real& U, real& W, real& refDep,
                 CoreSink& sink) {
  const real dt = in.dt;
  const StepConstants k = step_constants(in);
  Fluxes f = QFM(U, W, in, k, ctx, refDep, sink);

  // Predictor (Euler)
  real W1 = W + dt * f.FM;
  keep_nonnegative(W1, W, dt, f, 0, 1, in);
  real U1 = U + dt * f.Q;
  Fluxes f0 = f;  // start-of-step fluxes, after any rescaling

  // First corrector
  f = QFM(U1, W1, in, k, ctx, refDep, sink);
  real U2 = 0;
  real W2 = 0;
  correct(U, W, dt, f0, f, in, U2, W2);

  for (int niter = -3; niter < 1;) {
    if (std::fabs(U2 - U1) <= 2000 && std::fabs(W2 - W1) <= 0.025f) break;  // settled
    U1 = U2;
    W1 = W2;
    f = QFM(U1, W1, in, k, ctx, refDep, sink);
    correct(U, W, dt, f0, f, in, U2, W2);
    niter = niter + 1;
    if (niter == 1) melt_closure(U, W, dt, in.Psnow, in.Prain, f0, f, U2, W2);
  }

  U = U2;
  W = W2;
  Fluxes avg = f;  // FM and Tave of the last evaluation
  avg.Qh = (f0.Qh + f.Qh) / 2;
  avg.Qe = (f0.Qe + f.Qe) / 2;
  avg.E = (f0.E + f.E) / 2;
  avg.Mr = (f0.Mr + f.Mr) / 2;
  avg.Qm = (f0.Qm + f.Qm) / 2;
  avg.Ts = (f0.Ts + f.Ts) / 2;
  avg.Qnet = (f0.Qnet + f.Qnet) / 2;
  avg.Q = (f0.Q + f.Q) / 2;
  avg.Smelt = (f0.Smelt + f.Smelt) / 2 / (hf * rhow);  // energy to a water rate
  return avg;
}

void melt_closure(real U, real W, real dt, real Psnow, real Prain, Fluxes& f0, Fluxes& f,
                  real& U2, real& W2) {
  const real SM = dt * (f0.Q + f.Q + f0.Qm + f.Qm) / 2;  // energy input before meltwater losses
  if (!(W > 0 && SM > 0 && U > 0)) return;
  const real Ebar = (f0.E + f.E) / 2;
  const real R = (SM + U) / (rhow * W * hf);
  real Mr = 0;
  real Qm = 0;
  if (R >= 1) {  // enough energy to melt the whole pack
    Mr = std::max<real>(W / dt + Psnow + Prain - Ebar, 0.0f);
    Qm = rhow * Mr * hf;
    W2 = 0;
    U2 = SM + U - Qm * dt;
  } else {  // partial melt: U and W keep their start-of-step ratio
    const real r = W / U;
    const real Win = W + dt * (Psnow + Prain - Ebar);
    U2 = (rhow * hf * Win - SM - U) / (rhow * hf * r - 1);
    W2 = std::max<real>(r * U2, 0.0f);
    Mr = (W - W2) / dt - Ebar + Psnow + Prain;
    if (Mr < 0) {
      Mr = 0;
      W2 = std::max<real>(W + dt * (Psnow + Prain - Ebar), 0.0f);
    }
    Qm = rhow * Mr * hf;
    U2 = SM + U - Qm * dt;
  }
  const real Q = SM / dt - Qm;
  // Both ends carry the closed values, so the step average returns them.
  f.Qm = f0.Qm = Qm;
  f.Mr = f0.Mr = Mr;
  f.Q = f0.Q = Q;
}

void PREHELP(real Wn, real W, real dt, real& FM, real FMref, real fac, real Psnow,
             real Prain, real& E, real rhow, real hf, real& Q, real& Qm, real& Mr, real& Qe,
             real hs) {
  FM = ((Wn - W) / dt) * fac - FMref;  // the rate that lands exactly on Wn
  Mr = std::max<real>(Psnow + Prain - FM - E, 0.0f);
  E = Psnow + Prain - FM - Mr;
  const real Qrest = Q + Qm - Qe;  // energy flux without outflow and latent heat
  Qm = Mr * rhow * hf;
  Qe = -E * rhow * hs;
  Q = Qrest - Qm + Qe;
}
