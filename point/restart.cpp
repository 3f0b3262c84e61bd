/*
 * Carries a point run's state between the program's PointState, the library's
 * snowsuite::PointState and the state file. Saving goes through public_state and then
 * save_point_state; restarting goes through load_point_state and then restart_point. The last
 * needs a PointState already started from the forcing header, since it checks the saved dt and
 * nstepday against it. Loading deals with the file alone, and whether the state fits the run is
 * settled only in restart_point.
 */
#include "restart.hpp"

#include <algorithm>

#include "distinct_files.hpp"
#include "errors.hpp"
#include "record_writer.hpp"
#include "state_file.hpp"

namespace {

// Given to both the reader and the writer, so the two must change together.
constexpr std::string_view PROGRAM = "snowpoint";

}  // namespace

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

// Both parts are copied: without the carry, the rounding not yet in the sum would be lost and the
// continued totals could differ from those of an unbroken run.
RunTotal internal(const snowsuite::Total& t) { return {t.sum, t.carry}; }
snowsuite::Total external(const RunTotal& t) { return {t.sum, t.carry}; }

}  // namespace

void restart_point(snowsuite::ForcingSource& forcing, const snowsuite::PointState& saved,
                   PointState& st) {
  const std::string& state_file = saved.source;
  // Compared exactly, without a tolerance: a saved dt of 1 does not go with a header dt of 1.001.
  if (saved.dt != st.dt)
    throw InputError(forcing.file(), "the time step dt = " + format_real(st.dt) +
                                         " hours is not the state's dt = " +
                                         format_real(saved.dt) + " (" + state_file + ")");
  // The dt values are equal here, so both counts must be too: dt = 3 gives 8 steps, dt = 5 gives
  // 4.
  if (saved.nstepday != st.nstepday)
    throw InputError(state_file, "nstepday = " + std::to_string(saved.nstepday) +
                                     " does not go with dt = " + format_real(saved.dt) +
                                     " (INT(24 / dt) = " + std::to_string(st.nstepday) + ")");
  // The vectors replace those of st whole, while the core is given nstepday separately, so their
  // lengths must agree with it.
  if (saved.tsprevday.size() != static_cast<size_t>(saved.nstepday) ||
      saved.taveprevday.size() != static_cast<size_t>(saved.nstepday))
    throw InputError(state_file, "the histories tsprevday and taveprevday must hold nstepday = " +
                                     std::to_string(saved.nstepday) + " values each");
  // A working copy that starts where the header's skipped records left the clock, not at the
  // header's date.
  StateClock c{st.clock.year, st.clock.month, st.clock.day, st.clock.hour};
  const StateClock until{saved.clock.year, saved.clock.month, saved.clock.day, saved.clock.hour};
  pass_over_records(forcing, NRECORD, st.dt, c, st.nrecord, until, state_file);
  // The state's own bits: the continued run stamps its steps as the run in one piece.
  st.clock = {until.year, until.month, until.day, until.hour};
  // Fields not assigned here, such as iqgopt and iflag, keep the new header's settings.
  std::copy(saved.statev.begin(), saved.statev.end(), st.statev.begin());
  st.tsprevday = saved.tsprevday;
  st.taveprevday = saved.taveprevday;
  st.qg = saved.qg;
  // Must go with the saved totals, or the balance breaks. With W0 0.10, precipitation 0.05, melt
  // 0.03, sublimation 0.01 and W 0.11 the error is 0; a header W of 0 in place of W0 would make it
  // -0.10.
  st.W0 = saved.W0;
  st.cump = internal(saved.cump);
  st.cume = internal(saved.cume);
  st.cummr = internal(saved.cummr);
  // Stands as the run's result if no forcing record is left.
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
  // Not kept in the state file: saving leaves it out and loading does not set it.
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
  // Read before the histories, because it sets how many values each is asked for.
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
  // Stays after the last get, so that every quantity has been asked for by then.
  state.check_all_used();
  return s;
}

// Each name put here must match the one load_point_state asks for; a new quantity needs a line in
// both.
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
  // Comes after the last put, so an exception on the way leaves the state uncommitted.
  w.commit();
}
