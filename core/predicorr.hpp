#pragma once
// Integration of energy content and water equivalent over one time step:
// a trapezoidal predictor-corrector whose corrector is iterated until the
// state settles, closed by a melt solution when it does not.

#include "fluxes.hpp"
#include "sink.hpp"
#include "step_context.hpp"

// Advances U (kJ/m2) and W (m) over in.dt and returns the step's fluxes: the
// mean of the start-of-step and the last evaluation, except FM and Tave, which
// are the last evaluation's, and Smelt, converted to m/hr of water. refDep
// advances at every flux evaluation.
Fluxes PREDICORR(const StepInputs& in, const StepContext& ctx, float& U, float& W, float& refDep,
                 CoreSink& sink);

// Rescales the mass fluxes so that the update with factor fac (1 Euler,
// 2 trapezoidal against FMref) brings W exactly to Wn: the outflow Mr absorbs
// the correction first, sublimation E the rest; Qm, Qe and Q follow.
void PREHELP(float Wn, float W, float dt, float& FM, float FMref, float fac, float Psnow,
             float Prain, float& E, float rhow, float hf, float& Q, float& Qm, float& Mr, float& Qe,
             float hs);

// The closing step of PREDICORR when the corrector has not settled after its
// fourth pass: for a wet pack (start-of-step U, W > 0) that gains energy over
// the step, the energy input decides how much melts. Sets the end state U2,
// W2 and gives the start-of-step fluxes f0 and the latest f the closed Mr, Qm
// and Q; otherwise changes nothing.
void melt_closure(float U, float W, float dt, float Psnow, float Prain, Fluxes& f0, Fluxes& f,
                  float& U2, float& W2);
