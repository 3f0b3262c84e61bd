#pragma once
// The snow surface temperature: the temperature at which the energy arriving
// at the surface equals the heat conducted into the snow and ground.

#include <cstdint>
#include <span>

#include "real.hpp"
#include "sink.hpp"
#include "step_context.hpp"

// The surface energy input apart from conduction, as the flux evaluation
// derives it from the forcing of the step.
struct SurfaceInput {
  double Qp;        // heat advected by precipitation, kJ/m2/hr
  double Qsn;       // net shortwave, (1 - A) Qsi
  double Qli;       // incoming longwave
  double Qnetob;    // measured net radiation
  int32_t iradfl;   // 0: Qsn and Qli with the snow's emission; otherwise Qnetob
  double Tak;       // air temperature, K
  double rhoa;      // air density, kg/m3
  double ea;        // air vapour pressure, Pa
  double kneutral;  // neutral turbulent conductance, m/hr
  double Ws;        // wind speed, m/s
  double z;         // measurement height, m
  double fstab;     // stability correction parameter
  double apr;       // air pressure, Pa
  double fc;        // forest cover fraction
  double es;        // emissivity of snow
};

// Damping depths (m) of the daily and the slow temperature wave in snow and in
// ground. They depend on the parameters only.
struct DampingDepths {
  double snow_day;    // daily wave in snow (DES)
  double ground_day;  // daily wave in ground
  double snow_low;    // slow wave in snow
  double ground_low;  // slow wave in ground (DE2)
};

DampingDepths damping_depths(std::span<const real> param);

// How the surface loses heat into the snow and ground, for one trial state.
// The conductances depend on the state (through the snow depth), not on the
// trial surface temperature, so they are worked out once per solution.
struct Conduction {
  int32_t condmethod;
  double rhocskappa1;  // rho cs kappa1: surface-layer conductance of method 1
  double TaveK;        // average snow temperature, K
  double CONDUCT;      // conductance of the layer reached by the daily wave
  double ZE;           // thickness of that layer, m
  double CR;           // restoring coefficient of the daily wave
  double CONDUCT2;     // conductance of the layer reached by the slow wave
  double CR2;          // restoring coefficient of the slow wave
  double wdt;          // w1day dt
  bool refrozen;       // a refrozen layer, at most ddfac DES deep, over wet snow
  double refDep;       // refreezing depth, m
  double slow;         // CR2 (TsAveK - TaveAveK): the slow wave's term, kJ/m2/hr
};

// The conduction terms of a state of water equivalent W, energy content U,
// refreezing depth refDep and average temperature TaveK, after steps whose
// temperatures ctx holds.
Conduction conduction_terms(double W, double U, double refDep, double TaveK, double kappa1,
                            const DampingDepths& depths, std::span<const real> param,
                            int32_t condmethod, double dt, const StepContext& ctx);

// Surface energy input (kJ/m2/hr) at surface temperature Ts (K) without the
// conducted heat.
double QCEST(double Ts, const SurfaceInput& s);

// Residual of the surface energy balance at Ts (K), kJ/m2/hr: positive when
// the surface gains more than it conducts away.
double SURFEB(double Ts, const SurfaceInput& s, const Conduction& c, const StepContext& ctx);

// Surface temperature (C) for the trial state of water equivalent W that
// conducts heat as c says; Smelt receives the surplus energy at 0 C when snow
// would be warmer than that (kJ/m2/hr). Warnings go to sink.console.
double SRFTMP(const SurfaceInput& s, const Conduction& c, double W, const StepInputs& in,
              const StepContext& ctx, CoreSink& sink, double& Smelt);

// Equivalent conductivity (kJ/m/K/hr) of an active layer r damping depths
// thick: snow of depth zs (m) and conductivity k1 over ground of conductivity
// k2, for a temperature wave whose damping depths are d1 in the snow and d2 in
// the ground (sqrt(2 k / (rho c w)) for the wave's frequency w: they depend on
// the parameters only, so the caller works them out once). ZE receives the
// thickness of the layer (m).
double LANE(double k1, double k2, double zs, double d1, double d2, double r, double& ZE);
