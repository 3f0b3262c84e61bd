#include "startup.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "calendar.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "forcing_sources.hpp"
#include "impossible_values.hpp"
#include "physical_ranges.hpp"
#include "readers.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace basin_ranges {
const PhysicalRange elevation{
    -1000, 9000, false, false, -500, 6000, "the mean elevation of the basin", "m"};
const PhysicalRange station_elevation{
    -1000, 9000, false, false, -500, 6000, "the elevation of the station", "m"};
const PhysicalRange lapse{-1, 1, false, false, -0.002, 0.01, "the lapse rate", "C per m"};
}  // namespace basin_ranges

namespace {

constexpr real maxdt = 8784;  // hours in a leap year

void read_master(const std::string& master, snowsuite::BasinInput& out) {
  snowsuite::BasinFiles& f = out.files;
  ListReader r(master);
  if (r.read({f.forcing, f.main, f.detail, f.param, f.site, f.coef, f.curve}) ==
      ListReader::Status::End)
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
  snowsuite::BasinSettings& s = out.settings;
  int32_t* v[5] = {&s.irad, &s.output, &s.nsub, &s.condmethod, &s.layout};
  for (int32_t i = 0; i < 5; ++i) {
    if (r.read({*v[i]}) == ListReader::Status::End)
      throw InputError(master, r.line(), std::string("the file ends before ") + what[i]);
    if (r.values_read() == 0)  // a line that starts with a slash
      throw InputError(master, r.line(), std::string(what[i]) + " is missing on its line");
    if (i == 2 && *v[i] < 1)
      throw InputError(master, r.line(), "nsub must be at least 1, found " + std::to_string(*v[i]));
  }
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
void check_parameters(const std::string& file, std::span<const int32_t> lines,
                      std::span<const real> param, std::vector<std::string>& warnings) {
  for (std::string& w : check_core_parameters(file, lines, param)) warnings.push_back(std::move(w));
  const char* names[] = {"df (value 23)", "qg (value 24)", "aep (value 25)"};
  const PhysicalRange* range[] = {&ranges::df, &ranges::qg, &ranges::aep};
  for (int32_t k = PARAM_DF; k < NBASINPARAM; ++k)
    add(warnings,
        check_range(file, lines[k], names[k - PARAM_DF], param[k], *range[k - PARAM_DF]));
}

// Heights of the basin and its station: the air pressure follows from them,
// and no ground lies below -1000 m or above 9000 m. A lapse rate of a degree
// per metre is one per kilometre in the wrong unit.
const PhysicalRange& ELEVATION = basin_ranges::elevation;
const PhysicalRange& STATION_ELEVATION = basin_ranges::station_elevation;
const PhysicalRange& LAPSE = basin_ranges::lapse;

// The lapse rate carries the station's air to the basin by (elevation -
// station elevation) x lapse rate. A shift wider than the span of possible air
// temperatures (-100 to 70 C) leaves no station temperature that gives a
// possible one in the basin: a lapse rate of 1 C per m over 600 m made the
// basin 600 C colder than its station.
void check_lapse_shift(const std::string& file, int32_t line, std::span<const real> site) {
  const real dz = site[BS_ELEV] - site[BS_STATION_ELEV];
  const real shift = dz * site[BS_LAPSE];
  const real span = limits::tamax_impossible - limits::tamin_impossible;
  if (std::abs(shift) <= span) return;
  throw InputError(file, line,
                   "lapse rate (value 7) = " + format_real(site[BS_LAPSE]) + " C per m over " +
                       format_real(dz) + " m from the station to the basin shifts the air by " +
                       format_real(-shift) + " C: no station air within -100..70 C gives basin " +
                       "air within them");
}

// The two longitudes shift the clock to solar time by their difference/15
// hours; beyond a full turn they are no longer longitudes, and a shift of
// days would keep the clock carrying for as long.
void check_site(const std::string& file, std::span<const int32_t> lines, std::span<const real> site,
                std::vector<std::string>& warnings) {
  for (int32_t i : {BS_LON, BS_LON_REF})
    if (!(std::abs(site[i]) <= 360))
      throw InputError(file, lines[i],
                       "a longitude must be within -360 to 360 degrees, found " +
                           format_real(site[i]));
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
    add(warnings, check_range(file, lines[c.index], c.label, site[c.index], c.range));
  check_lapse_shift(file, lines[BS_LAPSE], site);
}

// The initial basin state. U is normalised: a temperature when negative or
// when the basin holds no snow, the liquid-water fraction of the snow when
// positive and the basin holds snow.
const PhysicalRange COLD_U{
    -273.15, 0, false, true, -60, 0, "the temperature of the snow and ground layer", "C"};
const PhysicalRange WET_U{0, 1, false, false, 0, 1, "the liquid-water fraction of the snow", ""};
// Bare ground above the boiling point of the water it holds is no state a
// run starts from (U 1e6 was 1e6 C).
const PhysicalRange GROUND_U{0,  100, false, false, 0, 40, "the temperature of the bare ground",
                             "C"};
const PhysicalRange REFDEP{0, UNBOUNDED, false, false, 0, UNBOUNDED, "the refreezing depth", "m"};
const PhysicalRange TOTREFDEP{
    0, UNBOUNDED, false, false, 0, UNBOUNDED, "the total refreezing depth", "m"};
const PhysicalRange WMAX_RANGE{0,  UNBOUNDED, false, false, 0, 10, "the depletion-curve scale Wmax",
                               "m"};
const PhysicalRange AREA{0, 1, false, false, 0, 1, "a snow-covered fraction", ""};
const PhysicalRange WTGT_RANGE{0, UNBOUNDED, false, false, 0, 10, "a basin water equivalent", "m"};

void check_state(const std::string& file, std::span<const int32_t> lines,
                 std::span<const real> v, std::vector<std::string>& warnings) {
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

// The start of the first record must be a date and an hour of that day: the
// clock only ever carries forward from one.
void check_start_date(const std::string& file, int32_t line, const snowsuite::Clock& c) {
  // The step wrapper receives the date packed as year*10000 + month*100 + day
  // in a 4-byte integer, which holds years from 0 to 214747.
  if (c.year < 0 || c.year > limits::maxyear)
    throw InputError(file, line,
                     "year must be 0 to " + std::to_string(limits::maxyear) + ", found " +
                         std::to_string(c.year));
  if (c.month < 1 || c.month > 12)
    throw InputError(file, line, "month must be 1 to 12, found " + std::to_string(c.month));
  const int32_t days = days_in_month(c.year, c.month);
  if (c.day < 1 || c.day > days)
    throw InputError(file, line,
                     "day must be 1 to " + std::to_string(days) + " in month " +
                         std::to_string(c.month) + " of " + std::to_string(c.year) + ", found " +
                         std::to_string(c.day));
  if (!(c.hour >= 0 && c.hour < 24))
    throw InputError(file, line,
                     "hour must be at least 0 and below 24, found " + format_real(c.hour));
}

// The start and the step, from the header's first statement.
void check_step(const std::string& file, int32_t line, const snowsuite::BasinSettings& s) {
  check_start_date(file, line, s.start);
  if (!(s.dt > 0))
    throw InputError(file, line, "time step dt must be above 0, found " + format_real(s.dt));
  // The clock carries hours in single precision: beyond a year a step is no
  // forcing interval, and at about 2^30 hours subtracting a day leaves the
  // hour unchanged, so the clock would never carry it.
  if (!(s.dt <= maxdt))
    throw InputError(
        file, line,
        "time step dt must be at most 8784 hours (a leap year), found " + format_real(s.dt));
}

// The initial state, from the header's second statement.
void check_initial_state(const snowsuite::BasinSettings& s, std::vector<std::string>& warnings) {
  const std::string& file = s.sources.forcing;
  const auto& lines = s.sources.state_lines;
  // meltflag is held as a real and truncated toward zero to 1 or 0.
  if (!(s.state[MELTFLAG] > -1 && s.state[MELTFLAG] < 2))
    throw InputError(file, lines[MELTFLAG],
                     "meltflag (initial state value 8) must be 1 or 0, found " +
                         format_real(s.state[MELTFLAG]));
  check_state(file, lines, s.state, warnings);
}

// Every sub-step sums both 24-hour histories, which hold 24/dt x nsub
// sub-steps: the work of a record grows with nsub squared (nsub 1000 on
// hourly records ran for minutes without reaching the end of a season). A
// record is divided into sub-steps of a minute at the shortest.
void check_sub_step_length(const snowsuite::BasinSettings& s) {
  if (s.nsub == 1 || s.nsub <= s.dt * 60) return;
  const int64_t most = static_cast<int64_t>(s.dt * 60);
  throw InputError(s.sources.forcing, s.sources.header_line,
                   "time step dt = " + format_real(s.dt) + " hours with nsub = " +
                       std::to_string(s.nsub) + " gives sub-steps of " +
                       format_real(s.dt * 3600 / s.nsub) +
                       " s: a sub-step must be at least one minute (nsub at most " +
                       std::to_string(std::max<int64_t>(most, 1)) + " for this time step)");
}

// Core sub-steps in 24 hours: the length of the temperature histories.
int32_t steps_in_a_day(const snowsuite::BasinSettings& s) {
  check_sub_step_length(s);
  const real steps = 24 / s.dt * s.nsub;
  if (!(steps >= 1 && steps < limits::nstepdaymax + 1))
    throw InputError(s.sources.forcing, s.sources.header_line,
                     "time step dt = " + format_real(s.dt) +
                         " with nsub = " + std::to_string(s.nsub) +
                         (steps < 1 ? " gives nstepday = INT(24/dt*nsub) below 1"
                                    : " gives nstepday = INT(24/dt*nsub) above " +
                                          std::to_string(limits::nstepdaymax) +
                                          " (core sub-steps shorter than one second)"));
  return static_cast<int32_t>(steps);
}

// A point of the depletion curve after `before` (none for the first).
void check_curve_point(const std::string& file, int32_t line, const snowsuite::CurvePoint& p,
                       const snowsuite::CurvePoint* before) {
  // A negative fraction would leave a basin with snow on no area, which the
  // next step takes as bare: its snow would vanish from the books.
  if (!(p.area >= 0))
    throw InputError(
        file, line, "depletion-curve area fraction " + format_real(p.area) + " must be at least 0");
  if (before && !(p.ratio > before->ratio))
    throw InputError(file, line,
                     "depletion-curve ratio " + format_real(p.ratio) +
                         " does not increase on the previous point's " +
                         format_real(before->ratio));
}

// The depletion curve: one point per line, ratios increasing.
void read_depletion_curve(const std::string& file, std::vector<snowsuite::CurvePoint>& dc) {
  ListReader r(file);
  for (;;) {
    snowsuite::CurvePoint p;
    if (r.read({p.ratio, p.area}) == ListReader::Status::End) break;
    check_curve_point(file, r.line(), p, dc.empty() ? nullptr : &dc.back());
    dc.push_back(p);
  }
  if (dc.empty()) throw InputError(file, "holds no depletion-curve point");
}

// The coefficient file: its monthly temperature ranges give the transmission
// of the radiation options below 2, whose coefficients are the fixed
// a = 0.8, c = 2.4 (snowlsub.cpp); with net radiation nothing of it is used,
// and it is not read.
void read_coefficients(const std::string& file, snowsuite::BasinSettings& s,
                       std::vector<std::string>& notes) {
  if (s.irad >= 2) return;
  real bca = 0, bcc = 0;
  BCPARM(s.dtbar, bca, bcc, file);
  if (bca != real(0.8) || bcc != real(2.4))
    notes.push_back("Warning ! " + file + ": a = " + format_real(bca) + " and c = " +
                    format_real(bcc) +
                    " are not used: the basin's atmospheric transmission takes a = 0.8 and "
                    "c = 2.4; of this file it uses the monthly temperature ranges");
}

}  // namespace

void read_forcing_header(ListReader& r, snowsuite::BasinSettings& s) {
  const std::string& file = s.sources.forcing;
  snowsuite::Clock& c = s.start;
  if (r.read({c.month, c.day, c.year, c.hour, s.dt}) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends inside the start date and time step");
  s.sources.header_line = r.line();
  check_step(file, r.line(), s);
  if (r.read_reals(s.state, s.sources.state_lines) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends inside the 11 initial state values");
  std::vector<std::string> warnings;  // the run's start-up gives them
  check_initial_state(s, warnings);
  if (r.read({s.nskip}) == ListReader::Status::End)
    throw InputError(file, r.line(), "the file ends before the number of records to skip");
}

void read_basin_files(const std::string& master, snowsuite::BasinInput& out,
                      std::vector<std::string>& notes) {
  read_master(master, out);
  snowsuite::BasinFiles& f = out.files;
  f.master = master;
  snowsuite::BasinSettings& s = out.settings;
  snowsuite::BasinSources& src = s.sources;
  src = {f.param, f.site, f.curve, f.forcing, master};
  std::vector<std::string> warnings;  // the run's start-up gives them
  const std::vector<int32_t> param_lines = read_one_per_line(f.param, s.param);
  std::copy(param_lines.begin(), param_lines.end(), src.param_lines.begin());
  check_parameters(f.param, src.param_lines, s.param, warnings);
  const std::vector<int32_t> site_lines = read_one_per_line(f.site, s.site);
  std::copy(site_lines.begin(), site_lines.end(), src.site_lines.begin());
  check_site(f.site, src.site_lines, s.site, warnings);
  read_coefficients(f.coef, s, notes);
  read_depletion_curve(f.curve, s.curve);
  check_distinct_files(
      master,
      {{"master file", master},
       {"forcing file", f.forcing},
       {"parameter file", f.param},
       {"site file", f.site},
       {"coefficient file", f.coef},
       {"depletion-curve file", f.curve}},
      {{"main output file", f.main}, {"detailed output file", f.detail}});
}

BasinInputs start_up(const snowsuite::BasinSettings& s, snowsuite::ForcingSource& forcing,
                     CoreSink& console) {
  const snowsuite::BasinSources& src = s.sources;
  if (s.nsub < 1)
    throw InputError(src.master, "nsub must be at least 1, found " + std::to_string(s.nsub));
  std::vector<std::string> warnings;
  check_parameters(src.param, src.param_lines, s.param, warnings);
  check_site(src.site, src.site_lines, s.site, warnings);
  for (size_t k = 0; k < s.curve.size(); ++k)
    check_curve_point(src.curve, 0, s.curve[k], k == 0 ? nullptr : &s.curve[k - 1]);
  if (s.curve.empty()) throw InputError(src.curve, "holds no depletion-curve point");
  check_step(src.forcing, src.header_line, s);
  check_initial_state(s, warnings);

  BasinInputs in;
  in.forcing_file = src.forcing;
  std::copy(s.param.begin(), s.param.end(), in.param.begin());
  std::copy(s.site.begin(), s.site.end(), in.bsitev.begin());
  in.dtbar = s.dtbar;
  for (const snowsuite::CurvePoint& p : s.curve) in.dc.push_back({p.ratio, p.area});
  std::copy(s.state.begin(), s.state.end(), in.statev.begin());
  in.biflag[BI_IRAD] = s.irad;
  in.biflag[BI_OUTPUT] = s.output;
  in.biflag[BI_UNIT] = DETAIL_UNIT;
  in.biflag[BI_NSUB] = s.nsub;
  in.biflag[BI_CONDMETHOD] = s.condmethod;
  in.nvalues = s.layout == 2 ? 8 : 7;
  in.year = s.start.year;
  in.month = s.start.month;
  in.day = s.start.day;
  in.hour = s.start.hour;
  in.dt = s.dt;
  in.warn_only = s.warn_only;

  std::array<real, 8> rec{};
  for (int32_t k = 0; k < s.nskip; ++k) {
    if (!forcing.next(std::span(rec).first(in.nvalues), k + 1))
      throw snowsuite::forcing_error(forcing, "the file ends in skipped record " +
                                                  std::to_string(k + 1) + " of " +
                                                  std::to_string(s.nskip));
    ++in.records;
    UPDATETIME(in.year, in.month, in.day, in.hour, in.dt);
  }
  in.nstepday = steps_in_a_day(s);
  for (const std::string& w : warnings) console.console(w);

  in.tsprevday.assign(in.nstepday, -9999.0f);
  in.taveprevday.assign(in.nstepday, -9999.0f);
  in.tsprevday.back() = 0.0f;
  in.taveprevday.back() = 0.0f;
  return in;
}
