#pragma once
// The main loop of snowbasin: one forcing record after another, one main
// output record per forcing record.

#include <cstdint>
#include <string>

#include "compensated_sum.hpp"
#include "forcing_checks.hpp"
#include "real.hpp"
#include "snowsuite/model.hpp"
#include "startup.hpp"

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

// The records from the first after the skipped ones to the end of the
// forcing (or until the sink asks to stop): one main record each to the sink,
// the run totals carried on in `mb`. Every record goes past `checks` first.
void run_basin_steps(snowsuite::ForcingSource& forcing, BasinInputs& in, MassBalance& mb,
                     ForcingChecks& checks, snowsuite::RecordSink& sink);
