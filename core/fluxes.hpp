#pragma once
// The right-hand side of the snow model: every energy and mass flux of one
// trial state, and the rates of change of energy content and water equivalent.

#include "real.hpp"
#include "sink.hpp"
#include "step_context.hpp"
#include "surface_temperature.hpp"

// What one flux evaluation returns. Energy fluxes are positive towards the
// snow, except Qm, the heat leaving with the outflow.
struct Fluxes {
  real Q;      // dU/dt, net energy flux into snow and ground layer, kJ/m2/hr
  real FM;     // dW/dt, m/hr
  real Qh;     // sensible heat, kJ/m2/hr
  real Qe;     // latent heat, kJ/m2/hr
  real E;      // sublimation, m/hr (negative for condensation)
  real Mr;     // meltwater outflow, m/hr
  real Qm;     // heat carried by the outflow, kJ/m2/hr
  real Ts;     // surface temperature, C
  real Tave;   // average snow temperature, C
  real Qnet;   // net radiation, kJ/m2/hr
  real Smelt;  // surface melt energy, kJ/m2/hr
};

// What every flux evaluation of a step shares: it depends on the forcing of
// the step and the parameters only, not on the trial state.
struct StepConstants {
  SurfaceInput surface;  // surface energy input apart from conduction, with Qp and ea
  real DES;             // daily damping depth in snow, m
  real kappa1;          // surface-layer coefficient of conduction method 1, m/hr
  DampingDepths depths;
};

StepConstants step_constants(const StepInputs& in);

// Fluxes of the trial state U (kJ/m2), W (m) under the forcing of the step;
// advances the refreezing depth refDep (m). Throws PhysicsStop after writing
// "FMELT is NEGATIVE!" when the outflow comes out negative.
Fluxes QFM(real U, real W, const StepInputs& in, const StepContext& ctx, real& refDep,
           CoreSink& sink);

// The same with the step's constants k = step_constants(in) worked out once
// for all evaluations of the step.
Fluxes QFM(real U, real W, const StepInputs& in, const StepConstants& k, const StepContext& ctx,
           real& refDep, CoreSink& sink);

// Heat advected by rain and snowfall (kJ/m2/hr), relative to ice at T0.
real QPF(real Prain, real Ta, real T0, real Psnow, real rhow, real hf, real cw, real cs);

// Sensible and latent heat (kJ/m2/hr) and sublimation (m/hr) at surface
// temperature Ts (C).
void TURBFLUX(real apr, real Ra, real Ta, real tk, real Ts, real z, real g, real cp,
              real kneutral, real Ws, real ea, real rhow, real hs, real& Qh, real& Qe,
              real& E, real fstab);

// Meltwater outflow (m/hr) of a pack with energy content U and water
// equivalent W. Writes "FMELT is NEGATIVE!" and throws PhysicsStop when the
// parameters make it negative.
real FMELT(real U, real rhow, real W, real hf, real lc, real porevol, real ksat,
            real Prain, CoreSink& sink);

// Depth (m) of the layer refrozen at the surface after dt hours, from the
// depth rd before, for the surface energy input qc0 - qc1 Ts(C) near 0 C and
// the liquid water at capacity lcrho = lc rho (kg/m3).
real REFDEP(real ksnow, real qc0, real qc1, real hf, real lcrho, real dt, real rd);

// Straight line q = a - b t through (t1, q1) and (t2, q2); a and b are left
// unchanged when t1 = t2.
void GRAD(real q1, real q2, real t1, real t2, real& a, real& b);
