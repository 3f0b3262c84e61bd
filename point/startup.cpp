#include "startup.hpp"

#include <algorithm>
#include <span>

#include "calendar.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "forcing_sources.hpp"
#include "impossible_values.hpp"
#include "physical_ranges.hpp"
#include "readers.hpp"
#include "real.hpp"
#include "record_writer.hpp"
#include "tavg.hpp"

namespace {

using Status = ListReader::Status;

// Five names on the first statement, irad on the line after the fifth.
PointFiles read_master(const std::string& master, int32_t& irad) {
  ListReader r(master);
  PointFiles f;
  const Status status = r.read({f.forcing, f.output, f.param, f.site, f.coef});
  const std::string* names[] = {&f.forcing, &f.output, &f.param, &f.site, &f.coef};
  const char* roles[] = {"forcing", "output", "parameter", "site-variable",
                         "transmission-coefficient"};
  for (int k = 0; k < 5; ++k) {
    if (!names[k]->empty()) continue;
    const std::string which =
        std::string("the ") + roles[k] + " file name (name " + std::to_string(k + 1) + " of 5)";
    if (status == Status::End) throw InputError(master, r.line(), "the file ends before " + which);
    // An unquoted slash ends the statement early and leaves the later names unset.
    throw InputError(master, r.line(),
                     which +
                         " is missing; a name with a slash, blank or comma must be quoted "
                         "('data/forcing.dat')");
  }
  if (r.read({irad}) == Status::End || r.values_read() == 0)
    throw InputError(master, r.line(), "irad is missing on the line after the fifth file name");
  return f;
}

std::string named(const char* name, int index, real value) {
  return std::string(name) + " (value " + std::to_string(index + 1) + ") = " + format_real(value);
}

// Parameter values that leave the physics undefined for the options of the
// run: the conducted ground flux divides by de, the cloud factor by bca. Every
// parameter's own range, train above tsnow and z above zo are checked after.
void check_options(const PointInputs& in, int32_t iqgopt) {
  const auto& p = in.param;
  if (iqgopt == 3 && !(p[DE] > 0))
    throw InputError(in.files.param, in.param_lines[DE],
                     named("de", DE, p[DE]) +
                         " must be greater than 0 when iqgopt is 3: the ground heat flux "
                         "is conducted through the layer de");
  if (in.irad < 2 && in.bca == 0)
    throw InputError(in.files.coef, "bca = 0: the longwave estimate of irad " +
                                        std::to_string(in.irad) +
                                        " takes its cloud factor from 1 - atf / bca");
}

// Every parameter and site value against the values it can take.
std::vector<std::string> check_site_and_parameters(const PointInputs& in) {
  std::vector<std::string> warnings =
      check_core_parameters(in.files.param, in.param_lines, in.param);
  const std::string& file = in.files.site;
  const char* names[NSITE] = {"fc", "df", "apr", "qg", "aep"};
  const PhysicalRange* site[NSITE] = {&ranges::fc, &ranges::df, &ranges::apr, &ranges::qg,
                                      &ranges::aep};
  const auto add = [&](std::string w) {
    if (!w.empty()) warnings.push_back(std::move(w));
  };
  for (int32_t k = 0; k < NSITE; ++k)
    add(check_range(file, in.site_lines[k],
                    std::string(names[k]) + " (value " + std::to_string(k + 1) + ")", in.sitev[k],
                    *site[k]));
  add(check_range(file, in.geometry_lines[0], "slope", in.slope, ranges::slope));
  add(check_range(file, in.geometry_lines[1], "azi", in.azi, ranges::azi));
  add(check_range(file, in.geometry_lines[2], "lat", in.lat, ranges::lat));
  return warnings;
}

// The initial state of the header: W and tausn within their ranges, and an
// initial surface temperature (unless -9999 or less: none) and average snow
// temperature not below absolute zero, nor above the boiling point of the
// water the ground layer holds (U 1e6 on bare ground is 2814 C; U 1e9 with
// W 1, 3000 times what melts the snow, 4e5 C).
const PhysicalRange TS0{-273.15, 100, false, false, -60, 40, "the initial surface temperature",
                        "C"};
const PhysicalRange TAVE0{-273.15,
                          100,
                          false,
                          false,
                          -60,
                          40,
                          "the initial average temperature of the snow and ground layer",
                          "C"};

std::vector<std::string> check_initial_state(const std::string& file,
                                             std::span<const int32_t> lines, const PointState& st,
                                             real ts0) {
  std::vector<std::string> warnings;
  const auto add = [&](std::string w) {
    if (!w.empty()) warnings.push_back(std::move(w));
  };
  add(check_range(file, lines[6], "W (header value 7)", st.statev[SWE], ranges::w0));
  add(check_range(file, lines[7], "tausn (header value 8)", st.statev[TAUSN], ranges::tausn0));
  if (ts0 > -9999) add(check_range(file, lines[8], "ts0 (header value 9)", ts0, TS0));
  add(check_range(file, lines[5],
                  "U (header value 6) = " + format_real(st.statev[UB]) +
                      " with W = " + format_real(st.statev[SWE]) + " gives Tave",
                  st.taveprevday.back(), TAVE0));
  return warnings;
}

// The header's date must be a date: the calendar tables have twelve months,
// an hour of 24 or more would have the clock carry days from it for as long
// as it takes, and a year near the limit of its integer would overflow it.
void check_date(const std::string& file, int32_t line, const Clock& c) {
  if (c.year < -limits::maxyear || c.year > limits::maxyear)
    throw InputError(file, line,
                     "year = " + std::to_string(c.year) + " must be within -" +
                         std::to_string(limits::maxyear) + " to " +
                         std::to_string(limits::maxyear));
  if (c.month < 1 || c.month > 12)
    throw InputError(file, line, "month = " + std::to_string(c.month) + " must be 1 to 12");
  const int32_t length = days_in_month(c.year, c.month);
  if (c.day < 1 || c.day > length)
    throw InputError(file, line,
                     "day = " + std::to_string(c.day) + " must be 1 to " + std::to_string(length) +
                         " in month " + std::to_string(c.month) + " of " + std::to_string(c.year));
  if (!(c.hour >= 0 && c.hour < 24))
    throw InputError(file, line,
                     "hour = " + format_real(c.hour) + " must be at least 0 and below 24");
}

// The header's date and time step.
void check_header(const std::string& file, int32_t line, const PointState& st) {
  check_date(file, line, st.clock);
  // Outside (0, 24] no 24-hour history can be built.
  if (!(st.dt > 0 && st.dt <= 24))
    throw InputError(file, line,
                     "dt = " + format_real(st.dt) +
                         " hours: the time step must be greater than 0 and at most 24");
  // The histories hold INT(24 / dt) steps.
  if (!(24 / st.dt < limits::nstepdaymax + 1))
    throw InputError(file, line,
                     "dt = " + format_real(st.dt) + " hours: the time step gives more than " +
                         std::to_string(limits::nstepdaymax) +
                         " steps in 24 hours (steps shorter than one second)");
}

// Skipped records take seven values (eight when the ground heat flux is
// measured) and only advance the clock.
void skip_records(snowsuite::ForcingSource& forcing, PointState& st, int32_t nskip) {
  std::array<real, 8> record{};
  const std::span<real> values(record.data(), st.iqgopt == 2 ? 8 : 7);
  for (int32_t k = 1; k <= nskip; ++k) {
    if (!forcing.next(values, k))
      throw snowsuite::forcing_error(forcing, "the file ends during the skip phase, at record " +
                                       std::to_string(k) + " of nskip = " + std::to_string(nskip));
    UPDATETIME(st.clock.year, st.clock.month, st.clock.day, st.clock.hour, st.dt);
    ++st.nrecord;
  }
}

// The histories start empty (-9999) but for the initial surface temperature and
// the initial average snow temperature in their last element.
void build_histories(PointState& st, const PointInputs& in, real ts0) {
  using namespace constants;
  st.nstepday = static_cast<int32_t>(24 / st.dt);
  st.tsprevday.assign(st.nstepday, -9999);
  st.taveprevday.assign(st.nstepday, -9999);
  st.tsprevday.back() = ts0 > -9999 ? ts0 : 0;
  st.taveprevday.back() = TAVG(st.statev[UB], st.statev[SWE], rhow, cs, T0, in.param[RHOG],
                               in.param[DE], in.param[CG], hf);
}

}  // namespace

PointInputs read_inputs(const std::string& master) {
  PointInputs in;
  in.files = read_master(master, in.irad);
  READVALS(in.param, in.files.param, NPARAM, in.param_lines);
  READSV(in.sitev, in.files.site, NSITE, in.slope, in.azi, in.lat, in.site_lines,
         in.geometry_lines);
  BCPARM(in.dtbar, in.bca, in.bcc, in.files.coef);
  const PointFiles& f = in.files;
  check_distinct_files(master,
                       {{"master file", master},
                        {"forcing file", f.forcing},
                        {"parameter file", f.param},
                        {"site-variable file", f.site},
                        {"transmission-coefficient file", f.coef}},
                       {{"output file", f.output}});
  return in;
}

void read_header(ListReader& forcing, snowsuite::PointSettings& s) {
  snowsuite::Clock& c = s.start;
  if (forcing.read({c.month, c.day, c.year, c.hour, s.dt, s.U, s.W, s.tausn, s.ts0},
                   s.sources.header_lines) == Status::End)
    throw InputError(forcing.name(), forcing.line(),
                     "the file ends inside the header (month, day, year, hour, dt, U, W, tausn, "
                     "ts0)");
  s.sources.header_line = forcing.line();
  if (forcing.read({s.nskip, s.condmethod, s.iqgopt}) == Status::End)
    throw InputError(forcing.name(), forcing.line(),
                     "the file ends inside the header (nskip, condmethod, iqgopt)");
}

PointInputs point_inputs(const snowsuite::PointSettings& s) {
  PointInputs in;
  in.files.forcing = s.sources.forcing;
  in.files.param = s.sources.param;
  in.files.site = s.sources.site;
  in.files.coef = s.sources.coef;
  in.irad = s.irad;
  std::copy(s.param.begin(), s.param.end(), in.param.begin());
  std::copy(s.site.begin(), s.site.end(), in.sitev.begin());
  in.slope = s.slope;
  in.azi = s.azi;
  in.lat = s.lat;
  in.dtbar = s.dtbar;
  in.bca = s.bca;
  in.bcc = s.bcc;
  std::copy(s.sources.param_lines.begin(), s.sources.param_lines.end(), in.param_lines.begin());
  std::copy(s.sources.site_lines.begin(), s.sources.site_lines.end(), in.site_lines.begin());
  std::copy(s.sources.geometry_lines.begin(), s.sources.geometry_lines.end(),
            in.geometry_lines.begin());
  return in;
}

PointState start_run(snowsuite::ForcingSource& forcing, const PointInputs& in,
                     const snowsuite::PointSettings& s, CoreSink& console) {
  PointState st;
  st.clock = {s.start.year, s.start.month, s.start.day, s.start.hour};
  st.dt = s.dt;
  st.statev[UB] = s.U;
  st.statev[SWE] = s.W;
  st.statev[TAUSN] = s.tausn;
  st.iflag[CONDMETHOD] = s.condmethod;
  st.iqgopt = s.iqgopt;
  const real ts0 = s.ts0;
  check_header(s.sources.forcing, s.sources.header_line, st);
  check_options(in, st.iqgopt);
  std::vector<std::string> warnings = check_site_and_parameters(in);
  build_histories(st, in, ts0);
  for (std::string& w : check_initial_state(s.sources.forcing, s.sources.header_lines, st, ts0))
    warnings.push_back(std::move(w));
  skip_records(forcing, st, s.nskip);
  for (const std::string& w : warnings) console.console(w);
  st.W0 = st.statev[SWE];
  st.qg = in.sitev[QG];
  return st;
}
