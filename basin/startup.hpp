#pragma once
// Start-up of snowbasin: every input is read and checked here, before any
// output file is created.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basin_arrays.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "sink.hpp"
#include "snowlsub.hpp"
#include "snowsuite/model.hpp"

// The ranges of the basin's own site values.
struct PhysicalRange;
namespace basin_ranges {
extern const PhysicalRange elevation, station_elevation, lapse;
}  // namespace basin_ranges

struct BasinInputs {
  // The master file's seven names.
  std::string forcing_file, main_file, detail_file, param_file, site_file, coeff_file, curve_file;
  std::array<real, NBASINPARAM> param{};
  std::array<real, NBSITE> bsitev{};
  std::array<real, 12> dtbar{};
  std::vector<DepletionPoint> dc;
  std::array<real, NBASINSTATEKEPT> statev{};
  std::array<int32_t, NBIFLAG> biflag{};
  // Clock: the start of the first record after the skipped ones.
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
  real dt = 0;  // forcing step, hours
  int32_t nstepday = 0;
  int32_t nvalues = 7;  // values per forcing record
  std::vector<real> tsprevday, taveprevday;
  int32_t records = 0;  // forcing records read so far, the skipped ones included
  bool warn_only = false;
};

// Reads the master file and every file it names but the forcing file:
// each read is checked as it is read, the first fault throws InputError.
// Lines for the console about values the files give in vain go to `notes`.
void read_basin_files(const std::string& master, snowsuite::BasinInput& out,
                      std::vector<std::string>& notes);

// The forcing file's header: start, step, initial state, nskip; checked as read.
void read_forcing_header(ListReader& r, snowsuite::BasinSettings& s);

// The start-up of a run: every setting checked (an impossible value throws
// InputError, an unusual one is a console line), the skipped records passed
// over and the histories built.
BasinInputs start_up(const snowsuite::BasinSettings& s, snowsuite::ForcingSource& forcing,
                     CoreSink& console);
