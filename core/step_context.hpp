#pragma once
// What every flux evaluation of one time step shares: the temperatures of the
// previous steps and the forcing of the step. SNOWTOV2 fills both at the start
// of each step; the routines below it only read them.

#include <cstdint>
#include <span>

#include "real.hpp"

// The shared temperatures, in kelvin.
struct StepContext {
  real TsPrevK;    // surface temperature of the previous step
  real TavePrevK;  // average snow temperature of the previous step
  real TsAveK;     // 24-hour average of the surface temperature
  real TaveAveK;   // 24-hour average of the average snow temperature
};

// The forcing of the step and the per-call quantities, passed unchanged from
// PREDICORR through QFM to the surface temperature solution.
struct StepInputs {
  real dt;      // time step, hr
  real A;       // albedo of the step
  real Ta;      // air temperature, C
  real Prain;   // rain rate, m/hr
  real Psnow;   // snowfall rate after the snowfall multiplier, m/hr
  real Ws;      // wind speed, m/s
  real RH;      // relative humidity, fraction
  real Qsi;     // incoming shortwave, already scaled by (1 - fc), kJ/m2/hr
  real Qli;     // incoming longwave, already scaled by (1 - fc), kJ/m2/hr
  int32_t iradfl;
  real kneutral;  // neutral turbulent conductance, m/hr
  real Qnetob;    // measured net radiation, already scaled by (1 - fc), kJ/m2/hr
  real porevol;   // pore volume per unit volume of water equivalent
  std::span<const real> param;
  std::span<const real> sitev;
  int32_t condmethod;
  std::span<const real> mtime;  // date and model element, for warnings only
  real totRefDep;               // total refreezing depth, m
};
