#pragma once
// A station CSV turned into a point forcing file: header statement 1 (the
// start date and hour, the step, the initial state), header statement 2
// (nskip, condmethod, iqgopt), then one record of nine values per row with the
// daily temperature range filled in by the range filter of dtr.

#include "options.hpp"
#include "real.hpp"

// Converts opt.input into opt.output and prints the one-line summary on
// standard output. Rows out of order, a step other than dt between two rows,
// missing values and unknown columns or units throw InputError naming the
// line and the column; the output is written under a temporary name and
// takes its own only when the whole file has been converted, so that a fault
// leaves nothing behind and an existing file of the name as it was.
void convert_station_csv(const Options& opt);

// The factor that carries a wind speed from the wind height to the
// temperature height (m) over a surface of roughness length zo (m) by the
// logarithmic profile of neutral stability: u(zT) = u(zW) ln(zT/zo) / ln(zW/zo).
real wind_height_factor(double wind_height, double temperature_height, double roughness);
