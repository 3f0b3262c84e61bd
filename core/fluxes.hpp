#pragma once
// The right-hand side of the snow model: every energy and mass flux of one
// trial state, and the rates of change of energy content and water equivalent.

#include "sink.hpp"
#include "step_context.hpp"
#include "surface_temperature.hpp"

// What one flux evaluation returns. Energy fluxes are positive towards the
// snow, except Qm, the heat leaving with the outflow.
struct Fluxes {
  float Q;      // dU/dt, net energy flux into snow and ground layer, kJ/m2/hr
  float FM;     // dW/dt, m/hr
  float Qh;     // sensible heat, kJ/m2/hr
  float Qe;     // latent heat, kJ/m2/hr
  float E;      // sublimation, m/hr (negative for condensation)
  float Mr;     // meltwater outflow, m/hr
  float Qm;     // heat carried by the outflow, kJ/m2/hr
  float Ts;     // surface temperature, C
  float Tave;   // average snow temperature, C
  float Qnet;   // net radiation, kJ/m2/hr
  float Smelt;  // surface melt energy, kJ/m2/hr
};

// What every flux evaluation of a step shares: it depends on the forcing of
// the step and the parameters only, not on the trial state.
struct StepConstants {
  SurfaceInput surface;  // surface energy input apart from conduction, with Qp and ea
  float DES;             // daily damping depth in snow, m
  float kappa1;          // surface-layer coefficient of conduction method 1, m/hr
  DampingDepths depths;
};

StepConstants step_constants(const StepInputs& in);

// Fluxes of the trial state U (kJ/m2), W (m) under the forcing of the step;
// advances the refreezing depth refDep (m). Throws PhysicsStop after writing
// "FMELT is NEGATIVE!" when the outflow comes out negative.
Fluxes QFM(float U, float W, const StepInputs& in, const StepContext& ctx, float& refDep,
           CoreSink& sink);

// The same with the step's constants k = step_constants(in) worked out once
// for all evaluations of the step.
Fluxes QFM(float U, float W, const StepInputs& in, const StepConstants& k, const StepContext& ctx,
           float& refDep, CoreSink& sink);

// Heat advected by rain and snowfall (kJ/m2/hr), relative to ice at T0.
float QPF(float Prain, float Ta, float T0, float Psnow, float rhow, float hf, float cw, float cs);

// Sensible and latent heat (kJ/m2/hr) and sublimation (m/hr) at surface
// temperature Ts (C).
void TURBFLUX(float apr, float Ra, float Ta, float tk, float Ts, float z, float g, float cp,
              float kneutral, float Ws, float ea, float rhow, float hs, float& Qh, float& Qe,
              float& E, float fstab);

// Meltwater outflow (m/hr) of a pack with energy content U and water
// equivalent W. Writes "FMELT is NEGATIVE!" and throws PhysicsStop when the
// parameters make it negative.
float FMELT(float U, float rhow, float W, float hf, float lc, float porevol, float ksat,
            float Prain, CoreSink& sink);

// Depth (m) of the layer refrozen at the surface after dt hours, from the
// depth rd before, for the surface energy input qc0 - qc1 Ts(C) near 0 C and
// the liquid water at capacity lcrho = lc rho (kg/m3).
float REFDEP(float ksnow, float qc0, float qc1, float hf, float lcrho, float dt, float rd);

// Straight line q = a - b t through (t1, q1) and (t2, q2); a and b are left
// unchanged when t1 = t2.
void GRAD(float q1, float q2, float t1, float t2, float& a, float& b);
