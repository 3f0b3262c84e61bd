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
  real Qp;        // heat advected by precipitation, kJ/m2/hr
  real Qsn;       // net shortwave, (1 - A) Qsi
  real Qli;       // incoming longwave
  real Qnetob;    // measured net radiation
  int32_t iradfl;  // 0: Qsn and Qli with the snow's emission; otherwise Qnetob
  real Tak;       // air temperature, K
  real rhoa;      // air density, kg/m3
  real ea;        // air vapour pressure, Pa
  real kneutral;  // neutral turbulent conductance, m/hr
  real Ws;        // wind speed, m/s
  real z;         // measurement height, m
  real fstab;     // stability correction parameter
  real apr;       // air pressure, Pa
  real fc;        // forest cover fraction
  real es;        // emissivity of snow
};

// Damping depths (m) of the daily and the slow temperature wave in snow and in
// ground. They depend on the parameters only.
struct DampingDepths {
  real snow_day;    // daily wave in snow (DES)
  real ground_day;  // daily wave in ground
  real snow_low;    // slow wave in snow
  real ground_low;  // slow wave in ground (DE2)
};

DampingDepths damping_depths(std::span<const real> param);

// How the surface loses heat into the snow and ground, for one trial state.
// The conductances depend on the state (through the snow depth), not on the
// trial surface temperature, so they are worked out once per solution.
struct Conduction {
  int32_t condmethod;
  real rhocskappa1;  // rho cs kappa1: surface-layer conductance of method 1
  real TaveK;        // average snow temperature, K
  real CONDUCT;      // conductance of the layer reached by the daily wave
  real ZE;           // thickness of that layer, m
  real CR;           // restoring coefficient of the daily wave
  real CONDUCT2;     // conductance of the layer reached by the slow wave
  real CR2;          // restoring coefficient of the slow wave
  real wdt;          // w1day dt
  bool refrozen;      // a refrozen layer, at most ddfac DES deep, over wet snow
  real refDep;       // refreezing depth, m
  real slow;         // CR2 (TsAveK - TaveAveK): the slow wave's term, kJ/m2/hr
};

// The conduction terms of a state of water equivalent W, energy content U,
// refreezing depth refDep and average temperature TaveK, after steps whose
// temperatures ctx holds.
Conduction conduction_terms(real W, real U, real refDep, real TaveK, real kappa1,
                            const DampingDepths& depths, std::span<const real> param,
                            int32_t condmethod, real dt, const StepContext& ctx);

// Surface energy input (kJ/m2/hr) at surface temperature Ts (K) without the
// conducted heat.
real QCEST(real Ts, const SurfaceInput& s);

// Residual of the surface energy balance at Ts (K), kJ/m2/hr: positive when
// the surface gains more than it conducts away.
real SURFEB(real Ts, const SurfaceInput& s, const Conduction& c, const StepContext& ctx);

// Surface temperature (C) for the trial state of water equivalent W that
// conducts heat as c says; Smelt receives the surplus energy at 0 C when snow
// would be warmer than that (kJ/m2/hr). Warnings go to sink.console.
real SRFTMP(const SurfaceInput& s, const Conduction& c, real W, const StepInputs& in,
             const StepContext& ctx, CoreSink& sink, real& Smelt);

// Equivalent conductivity (kJ/m/K/hr) of an active layer r damping depths
// thick, snow of depth zs (k1, rho1, c1) over ground (k2, rho2, c2), for the
// frequency w (rad/hr); ZE receives its thickness (m).
real LANE(real k1, real k2, real zs, real rho1, real rho2, real c1, real c2, real r,
           real& ZE, real w);

// The same from the damping depths d1 of the snow and d2 of the ground.
real lane_conductivity(real k1, real k2, real zs, real d1, real d2, real r, real& ZE);
