#pragma once
// The command line of csv2forcing.

#include <cstdint>
#include <string>
#include <vector>

#include "columns.hpp"
#include "real.hpp"
#include "timestamp.hpp"

// Whether a row's timestamp marks the start or the end of its step.
enum class StampAt { START, END };

struct Options {
  std::string input, output;
  real dt = 0;             // hours; 0: the step between the first two rows
  real u0 = 0;             // initial energy content U, kJ/m2
  real w0 = 0;             // initial water equivalent W, m
  real tausn0 = 0;         // initial dimensionless snow surface age
  real ts0 = -9999;        // initial surface temperature, C; -9999: none
  int32_t nskip = 0;       // records snowpoint skips before its first step
  int32_t condmethod = 4;  // surface heat conduction method (4: modified force-restore)
  int32_t iqgopt = 1;      // ground heat flux option (1: the site file's qg)
  RhScale rh = RhScale::AUTO;
  StampAt stamp = StampAt::START;
  ClockOption clock;  // the clock the forcing is written on (--utc-offset, --longitude)
  std::vector<ColumnMapping> columns;
  // Columns left out by header name (any case), e.g. a logger's RECORD.
  std::vector<std::string> ignore;
  // Values that mark a missing value besides an empty field, NA, N/A, NaN
  // and -9999 (matched as text in any case, or as the same number).
  std::vector<std::string> missing;
};

// The options and the two file names. A wrong option, a value that is not a
// number or out of range, and a missing or extra file name throw InputError
// naming the command line.
Options parse_options(int argc, char* argv[]);
