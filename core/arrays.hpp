#pragma once
// The arrays at the boundary of the snow physics core, with a named index for
// every element, and the physical constants every routine shares.
//
// The caller owns every array. Arrays may be longer than these extents (the
// basin program keeps more parameters, site and state variables at the end);
// the core reads and writes only the elements named here.

#include <cstdint>

#include "real.hpp"

// forcing(7): one column per step.
enum ForcingIndex : int {
  TA,      // air temperature, C
  PREC,    // precipitation rate, rain and snow together, m/hr
  WS,      // wind speed, m/s
  RH,      // relative humidity, fraction
  QSI,     // incoming shortwave, or net radiation when iflag[IRADFL] != 0, kJ/m2/hr
  QLI,     // incoming longwave, kJ/m2/hr
  COSZEN,  // step-mean cosine of the illumination angle on the slope
  NFORCING
};

// sitev(5)
enum SiteIndex : int {
  FC,   // forest cover fraction
  DF,   // snowfall multiplier (drift factor)
  APR,  // air pressure, Pa
  QG,   // ground heat flux into the snow, kJ/m2/hr
  AEP,  // albedo extinction depth, m
  NSITE
};

// statev(5)
enum StateIndex : int {
  UB,           // energy content of snow and ground layer, kJ/m2
  SWE,          // snow water equivalent, m
  TAUSN,        // surface age, or the albedo itself when iflag[IALBEDO] != 1
  REFDEPTH,     // depth of the refreezing front, m
  TOTREFDEPTH,  // total refreezing depth, m
  NSTATE
};

// param(22)
enum ParamIndex : int {
  TRAIN,     // rain at and above, C
  TSNOW,     // snow at and below, C
  ES,        // emissivity of snow
  CG,        // specific heat of the ground layer, kJ/kg/K
  Z,         // measurement height, m
  ZO,        // roughness length, m
  RHO,       // snow density, kg/m3
  RHOG,      // ground layer density, kg/m3
  LC,        // liquid water holding capacity, fraction
  KSAT,      // saturated hydraulic conductivity, m/hr
  DE,        // thermally active ground depth, m
  ABG,       // bare ground albedo
  AVO,       // visible albedo of new snow
  ANIR0,     // near-infrared albedo of new snow
  KSNOW,     // snow thermal conductivity, kJ/m/K/hr
  KGROUND,   // ground thermal conductivity, kJ/m/K/hr
  WLOW,      // frequency of the slow temperature wave, rad/hr
  DDFAC,     // damping depth factor
  FSTAB,     // stability correction parameter
  TG,        // deep ground temperature, C
  DNEWSNOW,  // snowfall that renews the surface age, m
  FSMELT,    // share of surface melt leaving as outflow
  NPARAM
};

// iflag(5)
enum FlagIndex : int {
  IRADFL,      // 0: shortwave and longwave given; otherwise net radiation given
  IDETAIL,     // 1: write the detailed record of every step
  IOUTUNIT,    // identifier of the output receiving the detailed record
  IALBEDO,     // 1: albedo from the surface age, age advanced every step
  CONDMETHOD,  // surface heat conduction method
  NFLAG
};

// outv(14)
enum OutIndex : int {
  OUT_PRAIN,   // "Prain(m/hr)"
  OUT_PSNOW,   // "Psnow(m/hr)"
  OUT_ALBEDO,  // "Albedo"
  OUT_QH,      // "Qh(kJ/m2/hr)"
  OUT_QE,      // "Qe(kJ/m2/hr)"
  OUT_E,       // "E(m)"
  OUT_MR,      // "Melt(m/hr)"
  OUT_QM,      // "Qm(kJ/m2/hr)"
  OUT_Q,       // "Q(kJ/m2/hr)"
  OUT_FM,      // "dM/dt(m/hr)"
  OUT_TAVE,    // "Tave(C)"
  OUT_TS,      // "Ts(C)"
  OUT_QNET,    // "NetRad(kJ/m2/hr)"
  OUT_SMELT,   // "Smelt(m/hr)"
  NOUT
};

// mtime(5): used only in warnings.
enum TimeIndex : int { TIME_YEAR, TIME_MONTH, TIME_DAY, TIME_HOUR, TIME_ELEMENT, NTIME };

// Number of values of the core's detailed record.
inline constexpr int NDETAIL = 22;

// The core computes in double; the literals are written as given.
namespace constants {
inline constexpr double pi = 3.1415927;
inline constexpr double w1day = 0.261799;  // daily angular frequency, rad/hr
inline constexpr double g = 9.81;          // m/s2
inline constexpr double rhow = 1000.0;     // kg/m3
inline constexpr double rhoi = 917.0;      // kg/m3
inline constexpr double secperhr = 3600.0;
inline constexpr double Ra = 287.0;         // J/kg/K
inline constexpr double cp = 1.005;         // kJ/kg/K
inline constexpr double cs = 2.09;          // kJ/kg/K
inline constexpr double cw = 4.18;          // kJ/kg/K
inline constexpr double hs = 2834.0;        // kJ/kg
inline constexpr double hf = 333.5;         // kJ/kg
inline constexpr double sigma = 2.0747e-7;  // kJ/m2/hr/K4
inline constexpr double tk = 273.15;        // K
inline constexpr double vk = 0.4;
inline constexpr double T0 = 0.0;     // C
inline constexpr double io = 4914.0;  // solar constant, kJ/m2/hr
}  // namespace constants
