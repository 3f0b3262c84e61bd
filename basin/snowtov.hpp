#pragma once
// The basin step wrapper: one forcing record of dt hours as nsub core
// sub-steps on the basin, with the station's temperature and humidity carried
// to the basin's elevation and a diurnal temperature cycle within the record.

#include <cstdint>
#include <span>

#include "basin_sink.hpp"
#include "snowlsub.hpp"

// The basin's answer to one forcing record, every quantity over the record.
struct BasinStep {
  float surfacewaterinput = 0;  // m/hr
  float snowevaporation = 0;    // m/hr
  float areafractionsnow = 0;   // sub-step mean; a passed-over sub-step counts as 0
  float precipitation = 0;      // precipitation the model applied, m
};

// Air pressure (Pa) of the standard atmosphere at elevation z (m).
float basin_pressure(float z);

// Steps the basin through the record whose clock biflag[BI_DATE], biflag[BI_TIME]
// hold. statev, tsprevday and taveprevday are carried in place. A sub-step
// with no snow on the basin and no snow able to fall passes its precipitation
// straight through.
BasinStep SNOWTOV(std::span<const float> bsitev, std::span<float> statev,
                  std::span<const float> param, std::span<const DepletionPoint> dc,
                  std::span<const int32_t> biflag, std::span<const float, 12> dtbar,
                  std::span<const float> bforcing, std::span<float> tsprevday,
                  std::span<float> taveprevday, float dt, int32_t nstepday, BasinSink& sink);
