#pragma once
// Integration of energy content and water equivalent over one time step:
// a trapezoidal predictor-corrector whose corrector is iterated until the
// state settles; a step that does not settle is integrated in shorter parts,
// and the shortest part that still does not is closed by a melt solution.

#include <functional>

#include "fluxes.hpp"
#include "sink.hpp"
#include "step_context.hpp"

// The corrector has settled when its last pass moved the energy content by
// at most UTOL and the water equivalent by at most WTOL; it makes at most
// MAXPASSES passes after the first.
inline constexpr double UTOL = 2000;   // kJ/m2
inline constexpr double WTOL = 0.025;  // m
inline constexpr int MAXPASSES = 4;
// A step whose corrector does not settle is integrated in halves, and those
// that do not settle in halves again, at most this many times.
inline constexpr int MAXHALVINGS = 6;

// True when the pass from (U1, W1) to (U2, W2) stayed within the tolerances,
// or within the share of them that a part of a step has.
bool corrector_settled(double U1, double W1, double U2, double W2, double share = 1);

// Advances U (kJ/m2) and W (m) over in.dt and returns the step's fluxes: the
// mean of the start-of-step and the last evaluation, except FM and Tave, which
// are the last evaluation's, and Smelt, converted to m/hr of water. refDep
// advances at every flux evaluation. A step integrated in parts returns the
// means of the parts' fluxes over the step, and FM and Tave of its last part.
// Tells the sink how the step was integrated (sink.integrated). Throws
// StateBeyondBounds when even the shortest part ends colder than absolute zero.
Fluxes PREDICORR(const StepInputs& in, const StepContext& ctx, double& U, double& W, double& refDep,
                 CoreSink& sink);

// How one attempt at integrating a step, or a part of one, ended.
enum class PartOutcome {
  SETTLED,    // the corrector settled
  CLOSED,     // the shortest part did not settle and the melt solution closed it
  UNSETTLED,  // the corrector did not settle: the part is to be divided
  BEYOND      // a trial or the end state is beyond what a pack can hold
};
struct PartResult {
  PartOutcome outcome = PartOutcome::SETTLED;
  const char* quantity = nullptr;             // BEYOND: the temperature beyond its bound
  double value = 0;                           // and its value, C
  const char* bound = "below absolute zero";  // BEYOND: which bound
};

// One attempt at the part in.dt of a step from (U, W, refDep), settling within
// `share` of the tolerances; `shortest` when the part may be divided no more
// (an unsettled one is then closed). SETTLED and CLOSED leave the end state in
// U, W, refDep and the part's fluxes in avg; after the others the caller
// restores the start.
using PartIntegrator = std::function<PartResult(const StepInputs& in, const StepContext& ctx,
                                                double& U, double& W, double& refDep, double share,
                                                bool shortest, CoreSink& sink, Fluxes& avg)>;

// The step in.dt integrated by `integrate`, and a part of it that does not
// settle, or whose state lies beyond the bounds, in halves with half its
// share of the tolerances, down to 1/2^MAXHALVINGS of the step. The second
// half starts from the state the first left and from its mean surface
// temperature. Records in `how` the deepest division and whether the melt
// solution closed a part; throws StateBeyondBounds when a shortest part is
// beyond the bounds. Console lines of an attempt given up are not written.
Fluxes divide_step(const PartIntegrator& integrate, const StepInputs& in, const StepContext& ctx,
                   double& U, double& W, double& refDep, CoreSink& sink, StepIntegration& how);

// Temperatures below this one (C) no pack or ground can hold.
inline constexpr double absolute_zero = -273.15;
// A part of a step that cools the frozen pack and its ground layer, warmed
// from below (qg >= 0), to more than this (K) below both its surface and the air
// ends beyond what the pack can hold: heat leaves it through the surface,
// which cannot draw it colder than itself. The margin is wide of the model's
// own overshoots: the coldest in thirty years of the example climate, a
// melt-out that leaves the ground 9.9 K below the surface at 0 C.
inline constexpr double coldest_margin = 20;

// Rescales the mass fluxes so that the update with factor fac (1 Euler,
// 2 trapezoidal against FMref) brings W exactly to Wn: the outflow Mr absorbs
// the correction first, sublimation E the rest; Qm, Qe and Q follow.
void PREHELP(double Wn, double W, double dt, double& FM, double FMref, double fac, double Psnow,
             double Prain, double& E, double rhow, double hf, double& Q, double& Qm, double& Mr,
             double& Qe, double hs);

// The closing step of PREDICORR when the corrector has not settled after its
// fourth pass: for a wet pack (start-of-step U, W > 0) that gains energy over
// the step, the energy input decides how much melts. Sets the end state U2,
// W2 and gives the start-of-step fluxes f0 and the latest f the closed Mr, Qm
// and Q, and returns true; otherwise changes nothing and returns false.
bool melt_closure(double U, double W, double dt, double Psnow, double Prain, Fluxes& f0, Fluxes& f,
                  double& U2, double& W2);
