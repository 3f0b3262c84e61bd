#include "startup.hpp"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "calendar.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "impossible_values.hpp"
#include "physical_ranges.hpp"
#include "readers.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace {

constexpr real maxdt = 8784;  // hours in a leap year

void read_master(const std::string& master, BasinInputs& in) {
  ListReader r(master);
  if (r.read({in.forcing_file, in.main_file, in.detail_file, in.param_file, in.site_file,
              in.coeff_file, in.curve_file}) == ListReader::Status::End)
    throw InputError(
        master, r.line(),
        "the file ends after " + std::to_string(r.values_read()) + " of the 7 file names");
  // An unquoted slash ends the statement early and leaves the later names unset.
  if (r.values_read() < 7)
    throw InputError(master, r.line(),
                     "a slash ends the file names after " + std::to_string(r.values_read()) +
                         " of the 7; a name with a slash, blank or comma must be quoted "
                         "('data/forcing.dat')");
  const char* what[5] = {"the radiation option", "the output switch", "nsub",
                         "the surface heat-conduction method", "the forcing-record layout"};
  int32_t v[5] = {};
  for (int32_t i = 0; i < 5; ++i) {
    if (r.read({v[i]}) == ListReader::Status::End)
      throw InputError(master, r.line(), std::string("the file ends before ") + what[i]);
    if (r.values_read() == 0)  // a line that starts with a slash
      throw InputError(master, r.line(), std::string(what[i]) + " is missing on its line");
    if (i == 2 && v[i] < 1)
      throw InputError(master, r.line(), "nsub must be at least 1, found " + std::to_string(v[i]));
  }
  in.biflag[BI_IRAD] = v[0];
  in.biflag[BI_OUTPUT] = v[1];
  in.biflag[BI_UNIT] = DETAIL_UNIT;
  in.biflag[BI_NSUB] = v[2];
  in.biflag[BI_CONDMETHOD] = v[3];
  in.nvalues = v[4] == 2 ? 8 : 7;
}

// n values, one per line: only the first value of each line is read.
// Returns the line of each value.
std::vector<int32_t> read_one_per_line(const std::string& file, std::span<real> values) {
  ListReader r(file);
  std::vector<int32_t> lines(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (r.read({values[i]}) == ListReader::Status::End)
      throw InputError(file, r.line(),
                       "the file ends before value " + std::to_string(i + 1) + " of " +
                           std::to_string(values.size()));
    lines[i] = r.first_value_line();
  }
  return lines;
}

void add(std::vector<std::string>& warnings, std::string w) {
  if (!w.empty()) warnings.push_back(std::move(w));
}

// The core's 22 parameters, then the three the step wrapper moves into the
// core's site vector.
void read_parameters(BasinInputs& in, std::vector<std::string>& warnings) {
  const std::vector<int32_t> lines = read_one_per_line(in.param_file, in.param);
  warnings = check_core_parameters(in.param_file, lines, in.param);
  const char* names[] = {"df (value 23)", "qg (value 24)", "aep (value 25)"};
  const PhysicalRange* range[] = {&ranges::df, &ranges::qg, &ranges::aep};
  for (int32_t k = PARAM_DF; k < NBASINPARAM; ++k)
    add(warnings, check_range(in.param_file, lines[k], names[k - PARAM_DF], in.param[k],
                              *range[k - PARAM_DF]));
}

// Heights of the basin and its station: the air pressure follows from them,
// and no ground lies below -1000 m or above 9000 m. A lapse rate of a degree
// per metre is one per kilometre in the wrong unit.
const PhysicalRange ELEVATION{
    -1000, 9000, false, false, -500, 6000, "the mean elevation of the basin", "m"};
const PhysicalRange STATION_ELEVATION{
    -1000, 9000, false, false, -500, 6000, "the elevation of the station", "m"};
const PhysicalRange LAPSE{-1, 1, false, false, -0.002, 0.01, "the lapse rate", "C per m"};

// The two longitudes shift the clock to solar time by their difference/15
// hours; beyond a full turn they are no longer longitudes, and a shift of
// days would keep the clock carrying for as long.
void read_site(BasinInputs& in, std::vector<std::string>& warnings) {
  const std::vector<int32_t> lines = read_one_per_line(in.site_file, in.bsitev);
  for (int32_t i : {BS_LON, BS_LON_REF})
    if (!(std::abs(in.bsitev[i]) <= 360))
      throw InputError(
          in.site_file, lines[i],
          "a longitude must be within -360 to 360 degrees, found " + format_real(in.bsitev[i]));
  struct Checked {
    int32_t index;
    const char* label;
    const PhysicalRange& range;
  };
  for (const Checked& c : {Checked{BS_FC, "forest cover (value 1)", ranges::fc},
                           {BS_ELEV, "elevation (value 2)", ELEVATION},
                           {BS_LAT, "latitude (value 3)", ranges::lat},
                           {BS_STATION_ELEV, "station elevation (value 6)", STATION_ELEVATION},
                           {BS_LAPSE, "lapse rate (value 7)", LAPSE},
                           {BS_SLOPE, "slope (value 8)", ranges::slope},
                           {BS_AZI, "azimuth (value 9)", ranges::azi}})
    add(warnings, check_range(in.site_file, lines[c.index], c.label, in.bsitev[c.index], c.range));
}

// The initial basin state. U is normalised: a temperature when negative or
// when the basin holds no snow, the liquid-water fraction of the snow when
// positive and the basin holds snow.
const PhysicalRange COLD_U{
    -273.15, 0, false, true, -60, 0, "the temperature of the snow and ground layer", "C"};
const PhysicalRange WET_U{0, 1, false, false, 0, 1, "the liquid-water fraction of the snow", ""};
const PhysicalRange GROUND_U{
    0, UNBOUNDED, false, false, 0, 40, "the temperature of the bare ground", "C"};
const PhysicalRange REFDEP{0, UNBOUNDED, false, false, 0, UNBOUNDED, "the refreezing depth", "m"};
const PhysicalRange TOTREFDEP{
    0, UNBOUNDED, false, false, 0, UNBOUNDED, "the total refreezing depth", "m"};
const PhysicalRange WMAX_RANGE{0,  UNBOUNDED, false, false, 0, 10, "the depletion-curve scale Wmax",
                               "m"};
const PhysicalRange AREA{0, 1, false, false, 0, 1, "a snow-covered fraction", ""};
const PhysicalRange WTGT_RANGE{0, UNBOUNDED, false, false, 0, 10, "a basin water equivalent", "m"};

}  // namespace

void check_basin_state(const std::string& file, std::span<const real> v,
                       std::span<const int32_t> lines, std::vector<std::string>& warnings) {
  const PhysicalRange& u = v[UB] < 0 ? COLD_U : v[SWE] > 0 ? WET_U : GROUND_U;
  struct Checked {
    int32_t index;
    const char* label;
    const PhysicalRange& range;
  };
  for (const Checked& c : {Checked{UB, "U (state value 1)", u},
                           {SWE, "W (state value 2)", ranges::w0},
                           {TAUSN, "tausn (state value 3)", ranges::tausn0},
                           {REFDEPTH, "refDep (state value 4)", REFDEP},
                           {TOTREFDEPTH, "totRefDep (state value 5)", TOTREFDEP},
                           {WMAX, "Wmax (state value 6)", WMAX_RANGE},
                           {AFRAC, "Afrac (state value 7)", AREA},
                           {WTGT, "Wtgt (state value 9)", WTGT_RANGE},
                           {WTGTMAX, "Wtgtmax (state value 10)", WTGT_RANGE},
                           {AFTGT, "Aftgt (state value 11)", AREA}})
    add(warnings, check_range(file, lines[c.index], c.label, v[c.index], c.range));
}

namespace {

// The start of the first record must be a date and an hour of that day: the
// clock only ever carries forward from one.
void check_start_date(const BasinInputs& in, const ListReader& r) {
  const std::string& file = in.forcing_file;
  // The step wrapper receives the date packed as year*10000 + month*100 + day
  // in a 4-byte integer, which holds years from 0 to 214747.
  if (in.year < 0 || in.year > limits::maxyear)
    throw InputError(file, r.line(),
                     "year must be 0 to " + std::to_string(limits::maxyear) + ", found " +
                         std::to_string(in.year));
  if (in.month < 1 || in.month > 12)
    throw InputError(file, r.line(), "month must be 1 to 12, found " + std::to_string(in.month));
  const int32_t days = days_in_month(in.year, in.month);
  if (in.day < 1 || in.day > days)
    throw InputError(file, r.line(),
                     "day must be 1 to " + std::to_string(days) + " in month " +
                         std::to_string(in.month) + " of " + std::to_string(in.year) + ", found " +
                         std::to_string(in.day));
  if (!(in.hour >= 0 && in.hour < 24))
    throw InputError(file, r.line(),
                     "hour must be at least 0 and below 24, found " + format_real(in.hour));
}

void read_forcing_header(BasinInputs& in, std::vector<std::string>& warnings) {
  auto& r = *in.forcing;
  const std::string& file = in.forcing_file;
  if (r.read({in.month, in.day, in.year, in.hour, in.dt}) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends inside the start date and time step");
  check_start_date(in, r);
  if (!(in.dt > 0))
    throw InputError(file, r.line(), "time step dt must be above 0, found " + format_real(in.dt));
  // The clock carries hours in single precision: beyond a year a step is no
  // forcing interval, and at about 2^30 hours subtracting a day leaves the
  // hour unchanged, so the clock would never carry it.
  if (!(in.dt <= maxdt))
    throw InputError(
        file, r.line(),
        "time step dt must be at most 8784 hours (a leap year), found " + format_real(in.dt));
  const int32_t headerline = r.line();

  std::array<int32_t, NBASINSTATE> state_lines{};
  if (r.read_reals(std::span(in.statev).first(NBASINSTATE), state_lines) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends inside the 11 initial state values");
  // meltflag is held as a real and truncated toward zero to 1 or 0.
  if (!(in.statev[MELTFLAG] > -1 && in.statev[MELTFLAG] < 2))
    throw InputError(file, state_lines[MELTFLAG],
                     "meltflag (initial state value 8) must be 1 or 0, found " +
                         format_real(in.statev[MELTFLAG]));
  check_basin_state(file, std::span(in.statev).first(NBASINSTATE), state_lines, warnings);
  int32_t nskip = 0;
  if (r.read({nskip}) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends before the number of records to skip");

  std::array<real, 8> rec{};
  for (int32_t k = 0; k < nskip; ++k) {
    if (read_record(r, std::span(rec).first(in.nvalues), k + 1) == ListReader::Status::End)
      throw InputError(file, r.line(),
                       "the file ends in skipped record " + std::to_string(k + 1) + " of " +
                           std::to_string(nskip));
    ++in.records;
    UPDATETIME(in.year, in.month, in.day, in.hour, in.dt);
  }

  // Core sub-steps in 24 hours: the length of the temperature histories.
  const int32_t nsub = in.biflag[BI_NSUB];
  const real steps = 24 / in.dt * nsub;
  if (!(steps >= 1 && steps < limits::nstepdaymax + 1))
    throw InputError(file, headerline,
                     "time step dt = " + format_real(in.dt) +
                         " with nsub = " + std::to_string(nsub) +
                         (steps < 1 ? " gives nstepday = INT(24/dt*nsub) below 1"
                                    : " gives nstepday = INT(24/dt*nsub) above " +
                                          std::to_string(limits::nstepdaymax) +
                                          " (core sub-steps shorter than one second)"));
  in.nstepday = static_cast<int32_t>(steps);
}

}  // namespace

std::vector<DepletionPoint> read_depletion_curve(const std::string& file) {
  ListReader r(file);
  std::vector<DepletionPoint> dc;
  for (;;) {
    DepletionPoint p{0, 0};
    if (r.read({p.ratio, p.area}) == ListReader::Status::End) break;
    // A negative fraction would leave a basin with snow on no area, which the
    // next step takes as bare: its snow would vanish from the books.
    if (!(p.area >= 0))
      throw InputError(
          file, r.line(),
          "depletion-curve area fraction " + format_real(p.area) + " must be at least 0");
    if (!dc.empty() && !(p.ratio > dc.back().ratio))
      throw InputError(file, r.line(),
                       "depletion-curve ratio " + format_real(p.ratio) +
                           " does not increase on the previous point's " +
                           format_real(dc.back().ratio));
    dc.push_back(p);
  }
  if (dc.empty()) throw InputError(file, "holds no depletion-curve point");
  return dc;
}

BasinInputs start_up(const std::string& master) {
  BasinInputs in;
  read_master(master, in);
  std::vector<std::string> warnings;
  read_parameters(in, warnings);
  read_site(in, warnings);
  real bca = 0, bcc = 0;
  CoefficientLines coef_lines;
  BCPARM(in.dtbar, bca, bcc, in.coeff_file, coef_lines);
  // The basin's transmission takes a = 0.8 and c = 2.4, not the file's: only
  // the monthly ranges are its.
  for (std::string& w : check_coefficients(in.coeff_file, coef_lines, in.dtbar, bca, bcc, false))
    warnings.push_back(std::move(w));
  in.dc = read_depletion_curve(in.curve_file);
  check_distinct_files(
      master,
      {{"master file", master},
       {"forcing file", in.forcing_file},
       {"parameter file", in.param_file},
       {"site file", in.site_file},
       {"coefficient file", in.coeff_file},
       {"depletion-curve file", in.curve_file}},
      {{"main output file", in.main_file}, {"detailed output file", in.detail_file}});

  in.forcing = std::make_unique<ListReader>(in.forcing_file);
  read_forcing_header(in, warnings);
  for (const std::string& w : warnings) {
    std::fputs(w.c_str(), stdout);
    std::fputc('\n', stdout);
  }

  in.tsprevday.assign(in.nstepday, -9999.0f);
  in.taveprevday.assign(in.nstepday, -9999.0f);
  in.tsprevday.back() = 0.0f;
  in.taveprevday.back() = 0.0f;
  return in;
}
