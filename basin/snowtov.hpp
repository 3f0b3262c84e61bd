#pragma once
// The basin step wrapper: one forcing record of dt hours as nsub core
// sub-steps on the basin, with the station's temperature and humidity carried
// to the basin's elevation and a diurnal temperature cycle within the record.

#include <cstdint>
#include <span>
#include <vector>

#include "basin_sink.hpp"
#include "real.hpp"
#include "snowlsub.hpp"

// The basin's answer to one forcing record, every quantity over the record.
struct BasinStep {
  real surfacewaterinput = 0;  // m/hr
  real snowevaporation = 0;    // m/hr
  real areafractionsnow = 0;   // sub-step mean; a passed-over sub-step counts as 0
  real precipitation = 0;      // precipitation the model applied, m
};

// Air pressure (Pa) of the standard atmosphere at elevation z (m).
real basin_pressure(real z);

// Steps the basin through the record whose clock biflag[BI_DATE], biflag[BI_TIME]
// hold. statev, tsprevday and taveprevday are carried in place. A sub-step
// with no snow on the basin and no snow able to fall passes its precipitation
// straight through. `sun` keeps the day's sun geometry of the basin's slope
// (bsitev's slope, azimuth and latitude) from one record to the next.
BasinStep SNOWTOV(std::span<const real> bsitev, std::span<real> statev, std::span<const real> param,
                  std::span<const DepletionPoint> dc, std::span<const int32_t> biflag,
                  std::span<const real, 12> dtbar, std::span<const real> bforcing,
                  std::span<real> tsprevday, std::span<real> taveprevday, real dt, int32_t nstepday,
                  BasinSink& sink, DaySun& sun);

// The basin's air temperature of each of the record's nsub sub-steps, as
// SNOWTOV gives it to the core: the station's lapsed to the basin's
// elevation, on the diurnal cycle of the day's range when nsub > 1.
std::vector<real> lapsed_air(std::span<const real> bsitev, std::span<const int32_t> biflag,
                             std::span<const real> bforcing, real dt);
