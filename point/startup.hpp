#pragma once
// Start-up of the point program: the master file and the static inputs, the
// forcing file's header and skip phase, and the initial 24-hour histories.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "compensated_sum.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "sink.hpp"
#include "snowsuite/model.hpp"

// The five files the master file names.
struct PointFiles {
  std::string forcing, output, param, site, coef;
};

// What the run reads once and never changes.
struct PointInputs {
  PointFiles files;
  int32_t irad = 0;  // radiation option
  std::array<real, NPARAM> param{};
  std::array<real, NSITE> sitev{};
  real slope = 0, azi = 0, lat = 0;  // degrees
  std::array<real, 12> dtbar{};      // mean diurnal temperature range per month, C
  real bca = 0, bcc = 0;             // Bristow-Campbell coefficients
  // The lines the parameters, the site variables and slope, azi, lat were read
  // from, for the messages of the start-up checks.
  std::array<int32_t, NPARAM> param_lines{};
  std::array<int32_t, NSITE> site_lines{};
  std::array<int32_t, 3> geometry_lines{};
};

// The model clock.
struct Clock {
  int32_t year = 0, month = 0, day = 0;
  real hour = 0;
};

// What the forcing header sets and the simulation loop carries from step to step.
struct PointState {
  Clock clock;  // start of the next step
  real dt = 0;
  int32_t iqgopt = 0;
  int32_t nrecord = 0;  // data records read so far, the skipped ones included
  std::array<real, NSTATE> statev{};
  std::array<int32_t, NFLAG> iflag{};
  int32_t nstepday = 0;
  std::vector<real> tsprevday, taveprevday;
  real W0 = 0;                     // water equivalent at the start, m
  RunTotal cump, cume, cummr;      // precipitation, sublimation and melt so far, m
  real errmbal = 0;                // mass balance error after the last step, m
  real qg = 0;                     // ground heat flux of the next step, kJ/m2/hr
};

// The nine values of a forcing data record.
enum RecordIndex : int {
  REC_TA,    // air temperature, C
  REC_PREC,  // precipitation, m/hr
  REC_WS,    // wind speed, m/s
  REC_RH,    // relative humidity, fraction
  REC_DTR,   // diurnal temperature range of the day, C
  REC_QSI,   // measured incoming shortwave, kJ/m2/hr
  REC_QNET,  // measured net radiation, kJ/m2/hr
  REC_QG,    // measured ground heat flux, kJ/m2/hr
  REC_QLI,   // measured incoming longwave, kJ/m2/hr
  NRECORD
};

// The master file, then the parameter, site-variable and transmission-coefficient files.
PointInputs read_inputs(const std::string& master);

// The forcing file's header: month, day, year, hour, dt, U, W, tausn, ts0;
// then nskip, condmethod, iqgopt, into the settings with their lines.
void read_header(ListReader& forcing, snowsuite::PointSettings& s);

// The settings of a run as the start-up and the loop hold them.
PointInputs point_inputs(const snowsuite::PointSettings& s);

// The checks of the header's date and step, of every parameter, site value
// and initial state (an impossible one throws InputError, an unusual one is a
// warning line on the console), the skip phase and the initial histories.
PointState start_run(snowsuite::ForcingSource& forcing, const PointInputs& in,
                     const snowsuite::PointSettings& s, CoreSink& console);
