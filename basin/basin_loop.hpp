#pragma once
// The main loop of snowbasin: one forcing record after another, one main
// output record per forcing record.

#include <cstdint>
#include <string>

#include "compensated_sum.hpp"
#include "netcdf_options.hpp"
#include "program.hpp"
#include "real.hpp"
#include "state_file.hpp"

// Run totals of the basin's water, m.
struct MassBalance {
  real w0 = 0;  // basin water equivalent at the start
  RunTotal cump, cume, cummr;
  real errmbal = 0;
};

// The clock packed for the step wrapper: year*10000 + month*100 + day and
// hours*10000 + minutes*100 + seconds, each part truncated toward zero.
int32_t pack_date(int32_t year, int32_t month, int32_t day);
int32_t pack_time(real hour);

// Dew point (C) from air temperature (C) and relative humidity (fraction > 0).
real dew_point(real ta, real rh);

// Runs the basin model on the inputs the master file names, from the forcing
// header's initial state or from a saved one, its outputs as text or NetCDF
// or both as `nc` asks; returns the exit status.
int run_basin(const RunOptions& options, const StateFiles& state = {},
              const ModelNetcdfOptions& nc = {});
