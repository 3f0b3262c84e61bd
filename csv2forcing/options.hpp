#pragma once
// The command line of csv2forcing.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

  // Timestamps in a strftime-style layout (--time-format), empty for ISO
  // 8601; local timestamps on an IANA zone's clock (--timezone).
  std::string time_format, timezone;

  // --fill: gaps filled by linear interpolation, each quantity's up to its
  // maximum (--max-gap, hours; the default for the quantities not named);
  // missing precipitation taken as none (--fill-precipitation zero) or an error.
  bool fill = false;
  double default_max_gap = 3;
  std::vector<std::pair<Quantity, double>> max_gap;
  bool fill_precipitation_zero = false;

  // Instrument heights (m) and the snow's roughness length zo (m): the wind
  // is carried from the wind height to the temperature height, the model's z.
  std::optional<double> wind_height, temperature_height, roughness;
};

// The options and the two file names. A wrong option, a value that is not a
// number or out of range, and a missing or extra file name throw InputError
// naming the command line.
Options parse_options(int argc, char* argv[]);
