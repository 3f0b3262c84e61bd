#pragma once
// The basin program's arrays. param, statev and outv are the core's arrays
// lengthened at their ends (the core reads only its own elements); the
// others belong to the basin program alone.

#include "arrays.hpp"
#include "real.hpp"
#include "record_lengths.hpp"

// param(25): the core's 22 parameters, then three values the step wrapper
// moves into the core's site vector.
enum BasinParamIndex : int {
  PARAM_DF = NPARAM,  // snowfall multiplier (the core's df)
  PARAM_QG,           // ground heat flux, kJ/m2/hr (the core's qg)
  PARAM_AEP,          // albedo extinction depth, m (the core's aep)
  NBASINPARAM
};

// statev(11): the core's state, then the depletion-curve state. Between steps
// statev[UB] holds the energy content in normalised form and statev[SWE] the
// basin-average water equivalent BAW.
enum BasinStateIndex : int {
  WMAX = NSTATE,  // largest BAW of the current accumulation, m: the curve's scale
  AFRAC,          // snow-covered area fraction
  MELTFLAG,       // 1: Afrac follows the curve; 0: fresh snow on an older pack
  WTGT,           // BAW before the current fresh snowfall, m
  WTGTMAX,        // largest BAW since that snowfall began, m
  AFTGT,          // Afrac before that snowfall
  NBASINSTATE,    // the state that the forcing header gives and the main record shows
  // What the rounding of BAW's steps has not yet put into BAW, m: the basin
  // store is a real summed over many small steps (see compensated_sum.hpp).
  BAWCARRY = NBASINSTATE,
  NBASINSTATEKEPT
};

// outv(23): the core's outputs, then the basin part of the step.
enum BasinOutIndex : int {
  OUT_BAW = NOUT,  // BAW after the step
  OUT_AFRAC,       // Afrac in force during the step
  OUT_MELTFLAG,
  OUT_WTGT,
  OUT_WTGTMAX,
  OUT_WMAX,
  OUT_AFTGT,
  OUT_BASWIN,  // basin surface water input of the step, m
  OUT_BASUB,   // basin sublimation of the step, m
  NBASINOUT
};

// The core's forcing as the depletion step receives it: the core's forcing,
// then the wrapper's measured values and the day's temperature range, from
// which the step computes the core's radiation inputs QSI, QLI and COSZEN.
enum BasinCoreForcingIndex : int {
  FORCING_QSIOBS = NFORCING,  // measured incoming shortwave, kJ/m2/hr
  FORCING_QNETOB,             // measured net radiation, kJ/m2/hr
  FORCING_DTR,                // diurnal temperature range, C
  NBASINCOREFORCING
};

// The core's site vector as the depletion step receives it: the core's five
// site variables, then the geometry of the sun's view of the basin.
enum BasinCoreSiteIndex : int {
  SITE_SLOPE = NSITE,  // degrees
  SITE_AZI,            // azimuth of the slope, degrees clockwise from north
  SITE_LAT,            // latitude, degrees
  NBASINCORESITE
};

// bsitev(9): the basin site file.
enum BasinSiteIndex : int {
  BS_FC,            // forest cover fraction
  BS_ELEV,          // mean elevation of the basin, m
  BS_LAT,           // latitude, degrees
  BS_LON,           // longitude; (BS_LON - BS_LON_REF)/15 h shifts the clock to solar time
  BS_LON_REF,       // the longitude paired with BS_LON
  BS_STATION_ELEV,  // elevation of the temperature and humidity station, m
  BS_LAPSE,         // air-temperature lapse rate, C per m
  BS_SLOPE,         // degrees
  BS_AZI,           // azimuth of the slope, degrees
  NBSITE
};

// biflag(7): run switches and the packed clock of the current record.
enum BasinFlagIndex : int {
  BI_IRAD,        // 0 estimated shortwave; 1 or negative measured shortwave; 2+ net radiation
  BI_OUTPUT,      // 1: write the main and detailed records
  BI_UNIT,        // channel of the detailed output: always 10
  BI_NSUB,        // core sub-steps per forcing step
  BI_DATE,        // year*10000 + month*100 + day
  BI_TIME,        // hours*10000 + minutes*100 + seconds
  BI_CONDMETHOD,  // the core's surface heat-conduction method
  NBIFLAG
};

// bforcing(7): the basin forcing of the current record.
enum BasinForcingIndex : int {
  BF_TA,      // station air temperature, C
  BF_P,       // precipitation, m/hr
  BF_WS,      // wind speed, m/s
  BF_TD,      // dew point, C
  BF_DTR,     // diurnal temperature range, C
  BF_QSIOBS,  // measured incoming shortwave, kJ/m2/hr
  BF_QNETOB,  // measured net radiation, kJ/m2/hr
  NBFORCING
};

// The channel number of the detailed output file.
inline constexpr int DETAIL_UNIT = 10;

// The output records (record_lengths.hpp) hold these arrays' parts: record C
// the basin's outputs, the main record the state and the basin forcing.
static_assert(NRECORD_C == int{NBASINOUT} - int{NOUT});
static_assert(NMAIN_STATE == int{NBASINSTATE} && NMAIN_FORCING == int{NBFORCING});
