#pragma once
// Start-up of snowbasin: every input is read and checked here, before any
// output file is created.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "basin_arrays.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "snowlsub.hpp"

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
  // The forcing file, positioned after the skipped records.
  std::unique_ptr<ListReader> forcing;
  int32_t records = 0;  // forcing records read so far, the skipped ones included
};

BasinInputs start_up(const std::string& master);

// The 11 values of a basin state (value k read from `file` at lines[k]), as
// the forcing header's initial state is checked: an impossible one throws
// InputError, an unusual one adds a warning line.
void check_basin_state(const std::string& file, std::span<const real> statev,
                       std::span<const int32_t> lines, std::vector<std::string>& warnings);

// The depletion curve: one point per line, ratios increasing.
std::vector<DepletionPoint> read_depletion_curve(const std::string& file);
