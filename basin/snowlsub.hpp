#pragma once
// The depletion-curve sub-grid step: the core runs on the snow-covered part of
// the basin, and the basin keeps one basin-average water equivalent BAW with
// a snow-covered area fraction Afrac that follows a depletion curve.

#include <cstdint>
#include <span>

#include "basin_sink.hpp"
#include "radiation.hpp"
#include "real.hpp"

// One point of the depletion curve: the area fraction at the ratio BAW/Wmax.
struct DepletionPoint {
  real ratio;
  real area;
};

// Snow-covered area fraction for x = BAW/Wmax. The curve's points are in the
// order of increasing ratio; the span's extent is ndc.
real ABLAT(real x, std::span<const DepletionPoint> dc);

// The depletion state carried in statev[SWE] and statev[WMAX..AFTGT].
struct DepletionState {
  real baw = 0;    // basin-average water equivalent, m
  real afrac = 0;  // snow-covered area fraction
  real wmax = 0;   // largest BAW of the current accumulation, m
  int32_t meltflag = 1;
  real wtgt = 0;      // BAW before the fresh snowfall, m
  real wtgtmax = 0;   // largest BAW since that snowfall began, m
  real aftgt = 0;     // Afrac before that snowfall
  real bawcarry = 0;  // rounding of BAW's steps not yet in BAW, m
};

DepletionState load_depletion_state(std::span<const real> statev);
void store_depletion_state(const DepletionState& s, std::span<real> statev);

// Water equivalent of the snow-covered area at the start of a step; a basin
// without snow or without snow-covered area is set bare.
real covered_water_equivalent(DepletionState& s);

// What the basin receives and loses over a step, and the area fraction that
// follows it.
struct BasinFluxes {
  real afracnew = 0;  // Afrac after the step
  real baswin = 0;    // basin surface water input, m
  real basub = 0;     // basin sublimation, m
};

// The basin update after the core step. dW is the change of the snow-covered
// area's water equivalent, psnow the step's snowfall rate, cump/cume/cummr the
// core's precipitation, sublimation and outflow of the step (m) and u its
// energy content (kJ/m2). When the loss exceeds the store, the outflow and
// sublimation are scaled to what the store and the step's precipitation could
// supply, and a non-negative u is set to 0.
BasinFluxes basin_update(DepletionState& s, real dW, real psnow, real cump, real& cume, real& cummr,
                         real& u, std::span<const DepletionPoint> dc);

// One core step for the basin, repeated nrep times with the same forcing.
// The clock (year, month, day, hour) is advanced by dt. forcing holds
// NBASINCOREFORCING values: the wrapper's TA, P, WS, RH and its measured
// values (FORCING_QSIOBS, FORCING_QNETOB, FORCING_DTR), from which the step
// sets the core's radiation inputs QSI, QLI and COSZEN. iflag holds the basin
// radiation option in iflag[IRADFL] on entry and on return. `sun` keeps the
// day's sun geometry of the site's slope (sitev's slope, azimuth and
// latitude) from one sub-step to the next.
void SNOWLSUB(int32_t& year, int32_t& month, int32_t& day, real& hour, real dt, int32_t nrep,
              std::span<real> forcing, std::span<const real> sitev, std::span<real> statev,
              std::span<const real> param, std::span<int32_t> iflag,
              std::span<const real, 12> dtbar, int32_t nstepday, real& cump, real& cume,
              real& cummr, std::span<real> outv, std::span<real> tsprevday,
              std::span<real> taveprevday, std::span<const DepletionPoint> dc, int32_t elem,
              BasinSink& sink, DaySun& sun);
