#include "restart.hpp"

#include <algorithm>

#include "distinct_files.hpp"
#include "errors.hpp"
#include "record_writer.hpp"
#include "state_file.hpp"

namespace {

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

void restart_point(ListReader& forcing, const std::string& state_file, PointState& st) {
  const StateReader state(state_file, PROGRAM);
  const real dt = matching_dt(state, st.dt, forcing.name());
  const StateClock clock = state.get_clock("clock");
  const int32_t nstepday = state.get_int("nstepday");
  if (nstepday != st.nstepday)
    throw InputError(state_file, "nstepday = " + std::to_string(nstepday) +
                                     " does not go with dt = " + format_real(dt) +
                                     " (INT(24 / dt) = " + std::to_string(st.nstepday) + ")");
  const std::vector<real> statev = state.get_reals("statev", NSTATE);
  std::vector<real> tsprevday = state.get_reals("tsprevday", nstepday);
  std::vector<real> taveprevday = state.get_reals("taveprevday", nstepday);
  const real qg = state.get_real("qg");
  const real W0 = state.get_real("W0");
  const RunTotal cump = state.get_total("cump");
  const RunTotal cume = state.get_total("cume");
  const RunTotal cummr = state.get_total("cummr");
  const real errmbal = state.get_real("errmbal");
  state.check_all_used();

  StateClock c{st.clock.year, st.clock.month, st.clock.day, st.clock.hour};
  pass_over_records(forcing, NRECORD, st.dt, c, st.nrecord, clock, state_file);
  // The state's own bits: the continued run stamps its steps as the run in one piece.
  st.clock = {clock.year, clock.month, clock.day, clock.hour};
  std::copy(statev.begin(), statev.end(), st.statev.begin());
  st.tsprevday = std::move(tsprevday);
  st.taveprevday = std::move(taveprevday);
  st.qg = qg;
  st.W0 = W0;
  st.cump = cump;
  st.cume = cume;
  st.cummr = cummr;
  st.errmbal = errmbal;
}

void save_point_state(const std::string& state_file, const PointInputs& in, const PointState& st) {
  StateWriter w(state_file, PROGRAM);
  w.comment("The state of a snowpoint run at the end of its last step: snowpoint --restart");
  w.comment("continues the run from here. One quantity a line, its name first.");
  w.comment("Written at the end of a run on " + in.files.forcing + ".");
  w.comment("clock: year month day hour at the end of the last step, the start of the next");
  const Clock& c = st.clock;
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
  w.put("cump", st.cump);
  w.put("cume", st.cume);
  w.put("cummr", st.cummr);
  w.put("errmbal", st.errmbal);
  w.commit();
}
