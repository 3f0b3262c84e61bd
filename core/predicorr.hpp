#pragma once
// Integration of energy content and water equivalent over one time step:
// a trapezoidal predictor-corrector whose corrector is iterated until the
// state settles, closed by a melt solution when it does not.

#include "fluxes.hpp"
#include "real.hpp"
#include "sink.hpp"
#include "step_context.hpp"

// Advances U (kJ/m2) and W (m) over in.dt and returns the step's fluxes: the
// mean of the start-of-step and the last evaluation, except FM and Tave, which
// are the last evaluation's, and Smelt, converted to m/hr of water. refDep
// advances at every flux evaluation.
Fluxes PREDICORR(const StepInputs& in, const StepContext& ctx, real& U, real& W, real& refDep,
                 CoreSink& sink);

// Rescales the mass fluxes so that the update with factor fac (1 Euler,
// 2 trapezoidal against FMref) brings W exactly to Wn: the outflow Mr absorbs
// the correction first, sublimation E the rest; Qm, Qe and Q follow.
void PREHELP(real Wn, real W, real dt, real& FM, real FMref, real fac, real Psnow,
             real Prain, real& E, real rhow, real hf, real& Q, real& Qm, real& Mr, real& Qe,
             real hs);

// The closing step of PREDICORR when the corrector has not settled after its
// fourth pass: for a wet pack (start-of-step U, W > 0) that gains energy over
// the step, the energy input decides how much melts. Sets the end state U2,
// W2 and gives the start-of-step fluxes f0 and the latest f the closed Mr, Qm
// and Q; otherwise changes nothing.
void melt_closure(real U, real W, real dt, real Psnow, real Prain, Fluxes& f0, Fluxes& f,
                  real& U2, real& W2);
