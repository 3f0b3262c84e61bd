#pragma once
// What every flux evaluation of one time step shares: the temperatures of the
// previous steps and the forcing of the step. SNOWTOV2 fills both at the start
// of each step; the routines below it only read them.

#include <cstdint>
#include <span>

// The shared temperatures, in kelvin.
struct StepContext {
  float TsPrevK;    // surface temperature of the previous step
  float TavePrevK;  // average snow temperature of the previous step
  float TsAveK;     // 24-hour average of the surface temperature
  float TaveAveK;   // 24-hour average of the average snow temperature
};

// The forcing of the step and the per-call quantities, passed unchanged from
// PREDICORR through QFM to the surface temperature solution.
struct StepInputs {
  float dt;      // time step, hr
  float A;       // albedo of the step
  float Ta;      // air temperature, C
  float Prain;   // rain rate, m/hr
  float Psnow;   // snowfall rate after the snowfall multiplier, m/hr
  float Ws;      // wind speed, m/s
  float RH;      // relative humidity, fraction
  float Qsi;     // incoming shortwave, already scaled by (1 - fc), kJ/m2/hr
  float Qli;     // incoming longwave, already scaled by (1 - fc), kJ/m2/hr
  int32_t iradfl;
  float kneutral;  // neutral turbulent conductance, m/hr
  float Qnetob;    // measured net radiation, already scaled by (1 - fc), kJ/m2/hr
  float porevol;   // pore volume per unit volume of water equivalent
  std::span<const float> param;
  std::span<const float> sitev;
  int32_t condmethod;
  std::span<const float> mtime;  // date and model element, for warnings only
  float totRefDep;               // total refreezing depth, m
};
