#pragma once
// A station CSV turned into a point forcing file: header statement 1 (the
// start date and hour, the step, the initial state), header statement 2
// (nskip, condmethod, iqgopt), then one record of nine values per row with the
// daily temperature range filled in by the range filter of dtr.

#include "options.hpp"

// Converts opt.input into opt.output. Rows out of order, a step other than dt
// between two rows, missing values and unknown columns or units throw
// InputError naming the line and the column; nothing is created when the
// header row or the first rows are at fault, and the days written before a
// later fault stay written.
void convert_station_csv(const Options& opt);
