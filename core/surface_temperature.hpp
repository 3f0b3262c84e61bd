#pragma once
// The snow surface temperature: the temperature at which the energy arriving
// at the surface equals the heat conducted into the snow and ground.

#include <cstdint>
#include <span>

#include "sink.hpp"
#include "step_context.hpp"

// The surface energy input apart from conduction, as the flux evaluation
// derives it from the forcing of the step.
struct SurfaceInput {
  float Qp;        // heat advected by precipitation, kJ/m2/hr
  float Qsn;       // net shortwave, (1 - A) Qsi
  float Qli;       // incoming longwave
  float Qnetob;    // measured net radiation
  int32_t iradfl;  // 0: Qsn and Qli with the snow's emission; otherwise Qnetob
  float Tak;       // air temperature, K
  float rhoa;      // air density, kg/m3
  float ea;        // air vapour pressure, Pa
  float kneutral;  // neutral turbulent conductance, m/hr
  float Ws;        // wind speed, m/s
  float z;         // measurement height, m
  float fstab;     // stability correction parameter
  float apr;       // air pressure, Pa
  float fc;        // forest cover fraction
  float es;        // emissivity of snow
};

// Damping depths (m) of the daily and the slow temperature wave in snow and in
// ground. They depend on the parameters only.
struct DampingDepths {
  float snow_day;    // daily wave in snow (DES)
  float ground_day;  // daily wave in ground
  float snow_low;    // slow wave in snow
  float ground_low;  // slow wave in ground (DE2)
};

DampingDepths damping_depths(std::span<const float> param);

// How the surface loses heat into the snow and ground, for one trial state.
// The conductances depend on the state (through the snow depth), not on the
// trial surface temperature, so they are worked out once per solution.
struct Conduction {
  int32_t condmethod;
  float rhocskappa1;  // rho cs kappa1: surface-layer conductance of method 1
  float TaveK;        // average snow temperature, K
  float CONDUCT;      // conductance of the layer reached by the daily wave
  float ZE;           // thickness of that layer, m
  float CR;           // restoring coefficient of the daily wave
  float CONDUCT2;     // conductance of the layer reached by the slow wave
  float CR2;          // restoring coefficient of the slow wave
  float wdt;          // w1day dt
  bool refrozen;      // a refrozen layer, at most ddfac DES deep, over wet snow
  float refDep;       // refreezing depth, m
  float slow;         // CR2 (TsAveK - TaveAveK): the slow wave's term, kJ/m2/hr
};

// The conduction terms of a state of water equivalent W, energy content U,
// refreezing depth refDep and average temperature TaveK, after steps whose
// temperatures ctx holds.
Conduction conduction_terms(float W, float U, float refDep, float TaveK, float kappa1,
                            const DampingDepths& depths, std::span<const float> param,
                            int32_t condmethod, float dt, const StepContext& ctx);

// Surface energy input (kJ/m2/hr) at surface temperature Ts (K) without the
// conducted heat.
float QCEST(float Ts, const SurfaceInput& s);

// Residual of the surface energy balance at Ts (K), kJ/m2/hr: positive when
// the surface gains more than it conducts away.
float SURFEB(float Ts, const SurfaceInput& s, const Conduction& c, const StepContext& ctx);

// Surface temperature (C) for the trial state of water equivalent W that
// conducts heat as c says; Smelt receives the surplus energy at 0 C when snow
// would be warmer than that (kJ/m2/hr). Warnings go to sink.console.
float SRFTMP(const SurfaceInput& s, const Conduction& c, float W, const StepInputs& in,
             const StepContext& ctx, CoreSink& sink, float& Smelt);

// Equivalent conductivity (kJ/m/K/hr) of an active layer r damping depths
// thick, snow of depth zs (k1, rho1, c1) over ground (k2, rho2, c2), for the
// frequency w (rad/hr); ZE receives its thickness (m).
float LANE(float k1, float k2, float zs, float rho1, float rho2, float c1, float c2, float r,
           float& ZE, float w);

// The same from the damping depths d1 of the snow and d2 of the ground.
float lane_conductivity(float k1, float k2, float zs, float d1, float d2, float r, float& ZE);
