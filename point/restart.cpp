#include "restart.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "arrays.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "physical_ranges.hpp"
#include "record_writer.hpp"
#include "state_file.hpp"
#include "tavg.hpp"

namespace {

constexpr std::string_view PROGRAM = "snowpoint";

// The ranges of the header's initial state, for a state at any time of a run.
PhysicalRange for_a_state(PhysicalRange r, const char* meaning) {
  r.meaning = meaning;
  return r;
}

// A step leaves bare ground at 10 C at most; water boils at 100.
const PhysicalRange TAVE{
    -273.15, 100, false, false, -60, 40, "the average temperature of the snow and ground layer",
    "C"};
const PhysicalRange DEPTH{0, UNBOUNDED, false, false, 0, UNBOUNDED, "a refreezing depth", "m"};

// Rounding the stored U and W may put the liquid fraction of a wet pack
// that the model keeps a few units in the last place above 1.
constexpr double LIQUID_TOLERANCE = 1e-5;

// A wet pack's liquid water cannot exceed the pack: when it does, all the
// snow has melted, and the step that melts it leaves no W.
void check_liquid_fraction(const StateReader& state, std::span<const real> statev) {
  using namespace constants;
  const double U = statev[UB], W = statev[SWE];
  if (!(U > 0 && W > 0)) return;
  const double liquid = U / (rhow * hf * W);
  if (liquid > 1 + LIQUID_TOLERANCE)
    throw InputError(state.name(), state.line("statev"),
                     "statev value 1 (U) = " + format_real(statev[UB]) +
                         " with W = " + format_real(statev[SWE]) +
                         " gives a liquid-water fraction U / (rhow hf W) of " +
                         format_real(static_cast<real>(liquid)) +
                         ": a pack holds at most its own water equivalent as liquid water "
                         "(the fraction must be at most 1)");
}

}  // namespace

std::string check_state_temperature(const std::string& file, int32_t line,
                                    std::span<const real> statev, const PointInputs& in) {
  using namespace constants;
  const real tave = static_cast<real>(
      TAVG(statev[UB], statev[SWE], rhow, cs, T0, in.param[RHOG], in.param[DE], in.param[CG], hf));
  return check_range(file, line,
                     "statev value 1 (U) = " + format_real(statev[UB]) +
                         " with W = " + format_real(statev[SWE]) + " gives Tave",
                     tave, TAVE);
}

std::vector<std::string> check_point_state(const StateReader& state, std::span<const real> statev,
                                           std::span<const real> tsprevday,
                                           std::span<const real> taveprevday, real qg, real W0,
                                           const RunTotal& cump, const RunTotal& cume,
                                           const RunTotal& cummr) {
  std::vector<std::string> warnings;
  const auto add = [&](std::string w) {
    if (!w.empty()) warnings.push_back(std::move(w));
  };
  const PhysicalRange water = for_a_state(ranges::w0, "the water equivalent");
  add(check_state_value(state, "statev", SWE, "W", statev[SWE], water));
  check_state_water(state, "statev", SWE, "W", statev[SWE]);
  add(check_state_value(state, "statev", TAUSN, "tausn", statev[TAUSN],
                        for_a_state(ranges::tausn0, "the age of the snow surface")));
  add(check_state_value(state, "statev", REFDEPTH, "refDep", statev[REFDEPTH], DEPTH));
  add(check_state_value(state, "statev", TOTREFDEPTH, "totRefDep", statev[TOTREFDEPTH], DEPTH));
  check_liquid_fraction(state, statev);
  check_state_history(state, "tsprevday", tsprevday);
  check_state_history(state, "taveprevday", taveprevday);
  add(check_range(state.name(), state.line("qg"), "qg", qg, ranges::qg));
  add(check_range(state.name(), state.line("W0"), "W0", W0,
                  for_a_state(ranges::w0, "the water equivalent at the start of the run")));
  check_state_water(state, "W0", 0, "W0", W0);
  check_state_total(state, "cump", cump, true);
  check_state_total(state, "cume", cume, false);
  check_state_total(state, "cummr", cummr, true);
  return warnings;
}

void check_state_files(const StateFiles& files, const std::string& master, const PointFiles& run) {
  check_save_state(files, {{"master", &master},
                           {"forcing", &run.forcing},
                           {"output", &run.output},
                           {"parameter", &run.param},
                           {"site-variable", &run.site},
                           {"transmission-coefficient", &run.coef}});
  // The output is emptied after the state is read: a state file that is also
  // the output would be lost.
  if (files.restart)
    check_distinct_files(master, {{"state file", *files.restart}}, {{"output file", run.output}});
}

namespace {

RunTotal internal(const snowsuite::Total& t) { return {t.sum, t.carry}; }
snowsuite::Total external(const RunTotal& t) { return {t.sum, t.carry}; }

}  // namespace

void restart_point(snowsuite::ForcingSource& forcing, const snowsuite::PointState& saved,
                   PointState& st) {
  const std::string& state_file = saved.source;
  if (saved.dt != st.dt)
    throw InputError(forcing.file(), "the time step dt = " + format_real(st.dt) +
                                         " hours is not the state's dt = " +
                                         format_real(saved.dt) + " (" + state_file + ")");
  if (saved.nstepday != st.nstepday)
    throw InputError(state_file, "nstepday = " + std::to_string(saved.nstepday) +
                                     " does not go with dt = " + format_real(saved.dt) +
                                     " (INT(24 / dt) = " + std::to_string(st.nstepday) + ")");
  if (saved.tsprevday.size() != static_cast<size_t>(saved.nstepday) ||
      saved.taveprevday.size() != static_cast<size_t>(saved.nstepday))
    throw InputError(state_file, "the histories tsprevday and taveprevday must hold nstepday = " +
                                     std::to_string(saved.nstepday) + " values each");
  StateClock c{st.clock.year, st.clock.month, st.clock.day, st.clock.hour};
  const StateClock until{saved.clock.year, saved.clock.month, saved.clock.day, saved.clock.hour};
  pass_over_records(forcing, NRECORD, st.dt, c, st.nrecord, until, state_file);
  // The state's own bits: the continued run stamps its steps as the run in one piece.
  st.clock = {until.year, until.month, until.day, until.hour};
  std::copy(saved.statev.begin(), saved.statev.end(), st.statev.begin());
  st.tsprevday = saved.tsprevday;
  st.taveprevday = saved.taveprevday;
  st.qg = saved.qg;
  st.W0 = saved.W0;
  st.cump = internal(saved.cump);
  st.cume = internal(saved.cume);
  st.cummr = internal(saved.cummr);
  st.errmbal = saved.errmbal;
}

snowsuite::PointState public_state(const PointState& st) {
  snowsuite::PointState s;
  s.clock = {st.clock.year, st.clock.month, st.clock.day, st.clock.hour};
  s.dt = st.dt;
  std::copy(st.statev.begin(), st.statev.end(), s.statev.begin());
  s.nstepday = st.nstepday;
  s.tsprevday = st.tsprevday;
  s.taveprevday = st.taveprevday;
  s.qg = st.qg;
  s.W0 = st.W0;
  s.cump = external(st.cump);
  s.cume = external(st.cume);
  s.cummr = external(st.cummr);
  s.errmbal = st.errmbal;
  s.records = st.nrecord;
  return s;
}

snowsuite::PointState load_point_state(const std::string& state_file) {
  const StateReader state(state_file, PROGRAM);
  snowsuite::PointState s;
  s.source = state_file;
  s.dt = state.get_real("dt");
  const StateClock clock = state.get_clock("clock");
  s.clock = {clock.year, clock.month, clock.day, clock.hour};
  s.nstepday = state.get_int("nstepday");
  const std::vector<real> statev = state.get_reals("statev", NSTATE);
  std::copy(statev.begin(), statev.end(), s.statev.begin());
  s.tsprevday = state.get_reals("tsprevday", s.nstepday);
  s.taveprevday = state.get_reals("taveprevday", s.nstepday);
  s.qg = state.get_real("qg");
  s.W0 = state.get_real("W0");
  s.cump = external(state.get_total("cump"));
  s.cume = external(state.get_total("cume"));
  s.cummr = external(state.get_total("cummr"));
  s.errmbal = state.get_real("errmbal");
  state.check_all_used();
  for (const std::string& w :
       check_point_state(state, statev, s.tsprevday, s.taveprevday, s.qg, s.W0, internal(s.cump),
                         internal(s.cume), internal(s.cummr))) {
    std::fputs(w.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  return s;
}

void save_point_state(const std::string& state_file, const snowsuite::PointState& st,
                      const std::string& forcing_file) {
  StateWriter w(state_file, PROGRAM);
  w.comment("The state of a snowpoint run at the end of its last step: snowpoint --restart");
  w.comment("continues the run from here. One quantity a line, its name first.");
  w.comment("Written at the end of a run on " + forcing_file + ".");
  w.comment("clock: year month day hour at the end of the last step, the start of the next");
  const snowsuite::Clock& c = st.clock;
  w.put("clock", StateClock{c.year, c.month, c.day, c.hour});
  w.comment("dt: the time step, hours");
  w.put("dt", st.dt);
  w.comment("statev: U (kJ/m2), W (m), tausn, refDep (m), totRefDep (m)");
  w.put("statev", st.statev);
  w.comment("the 24-hour histories of Ts and Tave (C), oldest first; -9999: no value yet");
  w.put("nstepday", st.nstepday);
  w.put("tsprevday", st.tsprevday);
  w.put("taveprevday", st.taveprevday);
  w.comment("qg: the ground heat flux of the next step, kJ/m2/hr");
  w.put("qg", st.qg);
  w.comment("run totals, m: W0 the water equivalent at the start of the run in one piece;");
  w.comment("precipitation, sublimation and melt outflow, each as its sum and the rounding");
  w.comment("not yet taken into it; the mass balance error");
  w.put("W0", st.W0);
  w.put("cump", internal(st.cump));
  w.put("cume", internal(st.cume));
  w.put("cummr", internal(st.cummr));
  w.put("errmbal", st.errmbal);
  w.commit();
}
