#pragma once
// The right-hand side of the snow model: every energy and mass flux of one
// trial state, and the rates of change of energy content and water equivalent.

#include "sink.hpp"
#include "step_context.hpp"
#include "surface_temperature.hpp"

// What one flux evaluation returns. Energy fluxes are positive towards the
// snow, except Qm, the heat leaving with the outflow.
struct Fluxes {
  double Q;      // dU/dt, net energy flux into snow and ground layer, kJ/m2/hr
  double FM;     // dW/dt, m/hr
  double Qh;     // sensible heat, kJ/m2/hr
  double Qe;     // latent heat, kJ/m2/hr
  double E;      // sublimation, m/hr (negative for condensation)
  double Mr;     // meltwater outflow, m/hr
  double Qm;     // heat carried by the outflow, kJ/m2/hr
  double Ts;     // surface temperature, C
  double Tave;   // average snow temperature, C
  double Qnet;   // net radiation, kJ/m2/hr
  double Smelt;  // surface melt energy, kJ/m2/hr
};

// What every flux evaluation of a step shares: it depends on the forcing of
// the step and the parameters only, not on the trial state.
struct StepConstants {
  SurfaceInput surface;  // surface energy input apart from conduction, with Qp and ea
  double DES;            // daily damping depth in snow, m
  double kappa1;         // surface-layer coefficient of conduction method 1, m/hr
  DampingDepths depths;
};

StepConstants step_constants(const StepInputs& in);

// Fluxes of the trial state U (kJ/m2), W (m) under the forcing of the step,
// whose constants k = step_constants(in) are worked out once for all
// evaluations of the step; advances the refreezing depth refDep (m). Throws
// PhysicsStop after writing "FMELT is NEGATIVE!" when the outflow comes out
// negative.
Fluxes QFM(double U, double W, const StepInputs& in, const StepConstants& k, const StepContext& ctx,
           double& refDep, CoreSink& sink);

// Heat advected by rain and snowfall (kJ/m2/hr), relative to ice at T0.
double QPF(double Prain, double Ta, double T0, double Psnow, double rhow, double hf, double cw,
           double cs);

// Sensible and latent heat (kJ/m2/hr) and sublimation (m/hr) at surface
// temperature Ts (C).
void TURBFLUX(double apr, double Ra, double Ta, double tk, double Ts, double z, double g, double cp,
              double kneutral, double Ws, double ea, double rhow, double hs, double& Qh, double& Qe,
              double& E, double fstab);

// Meltwater outflow (m/hr) of a pack with energy content U and water
// equivalent W. Writes "FMELT is NEGATIVE!" and throws PhysicsStop when the
// parameters make it negative.
double FMELT(double U, double rhow, double W, double hf, double lc, double porevol, double ksat,
             double Prain, CoreSink& sink);

// Depth (m) of the layer refrozen at the surface after dt hours, from the
// depth rd before, for the surface energy input qc0 - qc1 Ts(C) near 0 C and
// the liquid water at capacity lcrho = lc rho (kg/m3).
double REFDEP(double ksnow, double qc0, double qc1, double hf, double lcrho, double dt, double rd);

// Straight line q = a - b t through (t1, q1) and (t2, q2); a and b are left
// unchanged when t1 = t2.
void GRAD(double q1, double q2, double t1, double t2, double& a, double& b);
