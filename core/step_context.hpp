#pragma once
// What every flux evaluation of one time step shares: the temperatures of the
// previous steps and the forcing of the step. SNOWTOV2 fills both at the start
// of each step; the routines below it only read them.

#include <cstdint>
#include <span>

#include "real.hpp"

// The shared temperatures, in kelvin.
struct StepContext {
  double TsPrevK;    // surface temperature of the previous step
  double TavePrevK;  // average snow temperature of the previous step
  double TsAveK;     // 24-hour average of the surface temperature
  double TaveAveK;   // 24-hour average of the average snow temperature
};

// The forcing of the step and the per-call quantities, passed unchanged from
// PREDICORR through QFM to the surface temperature solution.
struct StepInputs {
  double dt;     // time step, hr
  double A;      // albedo of the step
  double Ta;     // air temperature, C
  double Prain;  // rain rate, m/hr
  double Psnow;  // snowfall rate after the snowfall multiplier, m/hr
  double Ws;     // wind speed, m/s
  double RH;     // relative humidity, fraction
  double Qsi;    // incoming shortwave, already scaled by (1 - fc), kJ/m2/hr
  double Qli;    // incoming longwave, already scaled by (1 - fc), kJ/m2/hr
  int32_t iradfl;
  double kneutral;  // neutral turbulent conductance, m/hr
  double Qnetob;    // measured net radiation, already scaled by (1 - fc), kJ/m2/hr
  double porevol;   // pore volume per unit volume of water equivalent
  std::span<const real> param;
  std::span<const real> sitev;
  int32_t condmethod;
  std::span<const real> mtime;  // date and model element, for warnings only
  double totRefDep;             // total refreezing depth, m
};
