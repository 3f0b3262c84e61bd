/*
 * Carries a basin run's state to and from its state file and puts a saved state back into the
 * model. On the way out the model's inputs and totals are gathered into a public state, which is
 * then written under named entries; on the way in the same names are read back. A restart first
 * holds the state's time stepping against the run's, then passes over the forcing up to the saved
 * clock, and only then replaces clock, state, histories and totals. The rounding carries travel
 * with their sums, so that the continued run adds up as an unbroken one would.
 */
#include "restart.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "distinct_files.hpp"
#include "errors.hpp"
#include "record_writer.hpp"

namespace {

constexpr std::string_view PROGRAM = "snowbasin";

}  // namespace

namespace {

// The carry goes with the sum in both directions; without it the next addition would lose the
// rounding still owed to the total.
RunTotal internal(const snowsuite::Total& t) { return {t.sum, t.carry}; }
snowsuite::Total external(const RunTotal& t) { return {t.sum, t.carry}; }

}  // namespace

// A state file to be saved is compared with all eight files of the run, one to restart from with
// the two outputs only.
void check_state_files(const StateFiles& files, const snowsuite::BasinFiles& in) {
  check_save_state(files, {{"master", &in.master},
                           {"forcing", &in.forcing},
                           {"main output", &in.main},
                           {"detailed output", &in.detail},
                           {"parameter", &in.param},
                           {"site", &in.site},
                           {"coefficient", &in.coef},
                           {"depletion-curve", &in.curve}});
  // The outputs are emptied after the state is read: a state file that is also
  // one of them would be lost.
  if (files.restart)
    check_distinct_files(in.master, {{"state file", *files.restart}},
                         {{"main output file", in.main}, {"detailed output file", in.detail}});
}

void restart_basin(snowsuite::ForcingSource& forcing, const snowsuite::BasinState& saved,
                   BasinInputs& in, MassBalance& mb) {
  const std::string& state_file = saved.source;
  // Compared exactly, with no tolerance: the saved histories and clock belong to steps of just
  // this length.
  if (saved.dt != in.dt)
    throw InputError(forcing.file(), "the time step dt = " + format_real(in.dt) +
                                         " hours is not the state's dt = " +
                                         format_real(saved.dt) + " (" + state_file + ")");
  if (saved.nsub != in.biflag[BI_NSUB])
    throw InputError(state_file,
                     "the state holds the histories of nsub = " + std::to_string(saved.nsub) +
                         " sub-steps per forcing step, and the master file sets nsub = " +
                         std::to_string(in.biflag[BI_NSUB]));
  // With dt and nsub already found equal, a difference here means that the state does not agree
  // with itself. For dt = 6 and nsub = 1 the count is 4, for dt = 1 and nsub = 6 it is 144.
  if (saved.nstepday != in.nstepday)
    throw InputError(state_file, "nstepday = " + std::to_string(saved.nstepday) +
                                     " does not go with dt = " + format_real(saved.dt) +
                                     " and nsub = " + std::to_string(saved.nsub) +
                                     " (INT(24/dt*nsub) = " + std::to_string(in.nstepday) + ")");
  // The step receives nstepday and the two histories as separate arguments, so their lengths have
  // to agree before they are moved into `in`.
  if (saved.tsprevday.size() != static_cast<size_t>(saved.nstepday) ||
      saved.taveprevday.size() != static_cast<size_t>(saved.nstepday))
    throw InputError(state_file, "the histories tsprevday and taveprevday must hold nstepday = " +
                                     std::to_string(saved.nstepday) + " values each");
  // A working copy, started at the run's present clock, for passing over the records; the clock in
  // `in` is set below from the state itself.
  StateClock c{in.year, in.month, in.day, in.hour};
  const StateClock until{saved.clock.year, saved.clock.month, saved.clock.day, saved.clock.hour};
  pass_over_records(forcing, in.nvalues, in.dt, c, in.records, until, state_file);
  // The state's own bits: the continued run stamps its steps as the run in one piece.
  in.year = until.year;
  in.month = until.month;
  in.day = until.day;
  in.hour = until.hour;
  // Replaces the state the run started with. The saved array has no place for BAW's carry, which
  // is kept in a field of its own and put back separately.
  std::copy(saved.statev.begin(), saved.statev.end(), in.statev.begin());
  in.statev[BAWCARRY] = saved.bawcarry;
  in.tsprevday = saved.tsprevday;
  in.taveprevday = saved.taveprevday;
  // W0 is the water at the start of the whole run, not at the restart. It belongs with the totals
  // below: the mass balance closes only if all of them count from the same moment.
  mb.w0 = saved.W0;
  mb.cump = internal(saved.cump);
  mb.cume = internal(saved.cume);
  mb.cummr = internal(saved.cummr);
  mb.errmbal = saved.errmbal;
}

snowsuite::BasinState public_state(const BasinInputs& in, const MassBalance& mb) {
  snowsuite::BasinState s;
  s.clock = {in.year, in.month, in.day, in.hour};
  s.dt = in.dt;
  s.nsub = in.biflag[BI_NSUB];
  // Only the first NBASINSTATE values; the element behind them, BAWCARRY, goes into bawcarry on
  // the next line.
  std::copy_n(in.statev.begin(), NBASINSTATE, s.statev.begin());
  s.bawcarry = in.statev[BAWCARRY];
  s.nstepday = in.nstepday;
  s.tsprevday = in.tsprevday;
  s.taveprevday = in.taveprevday;
  s.W0 = mb.w0;
  s.cump = external(mb.cump);
  s.cume = external(mb.cume);
  s.cummr = external(mb.cummr);
  s.errmbal = mb.errmbal;
  s.records = in.records;
  return s;
}

snowsuite::BasinState load_basin_state(const std::string& state_file) {
  const StateReader state(state_file, PROGRAM);
  snowsuite::BasinState s;
  s.source = state_file;
  s.dt = state.get_real("dt");
  s.nsub = state.get_int("nsub");
  const StateClock clock = state.get_clock("clock");
  s.clock = {clock.year, clock.month, clock.day, clock.hour};
  // Read before the histories, whose expected number of values it gives.
  s.nstepday = state.get_int("nstepday");
  const std::vector<real> statev = state.get_reals("statev", NBASINSTATE);
  std::copy(statev.begin(), statev.end(), s.statev.begin());
  s.bawcarry = state.get_real("bawcarry");
  s.tsprevday = state.get_reals("tsprevday", s.nstepday);
  s.taveprevday = state.get_reals("taveprevday", s.nstepday);
  s.W0 = state.get_real("W0");
  s.cump = external(state.get_total("cump"));
  s.cume = external(state.get_total("cume"));
  s.cummr = external(state.get_total("cummr"));
  s.errmbal = state.get_real("errmbal");
  // Has to stay behind the last get. A new quantity needs its get above this line and its put,
  // under the same name, in save_basin_state.
  state.check_all_used();
  return s;
}

// The names put here are those load_basin_state asks for, so the two functions must change
// together. The comment lines only explain the file to its reader.
void save_basin_state(const std::string& state_file, const snowsuite::BasinState& st,
                      const std::string& forcing_file) {
  StateWriter w(state_file, PROGRAM);
  w.comment("The state of a snowbasin run at the end of its last forcing step: snowbasin");
  w.comment("--restart continues the run from here. One quantity a line, its name first.");
  w.comment("Written at the end of a run on " + forcing_file + ".");
  w.comment("clock: year month day hour at the end of the last step, the start of the next");
  const snowsuite::Clock& c = st.clock;
  w.put("clock", StateClock{c.year, c.month, c.day, c.hour});
  w.comment("dt: the forcing step, hours; nsub: core sub-steps per forcing step");
  w.put("dt", st.dt);
  w.put("nsub", st.nsub);
  w.comment("statev: U (normalised), BAW (m), tausn, refdepth (m), totalrefdepth (m), Wmax (m),");
  w.comment("Afrac, meltflag, Wtgt (m), Wtgtmax (m), Aftgt");
  w.put("statev", st.statev);
  w.comment("bawcarry: what the rounding of BAW's steps has not yet put into BAW, m");
  w.put("bawcarry", st.bawcarry);
  w.comment("the 24-hour histories of the sub-steps' Ts and Tave (C), oldest first;");
  w.comment("-9999: no value yet");
  w.put("nstepday", st.nstepday);
  w.put("tsprevday", st.tsprevday);
  w.put("taveprevday", st.taveprevday);
  w.comment("run totals, m: W0 the basin water equivalent at the start of the run in one");
  w.comment("piece; precipitation, sublimation and surface water input, each as its sum and");
  w.comment("the rounding not yet taken into it; the mass balance error");
  w.put("W0", st.W0);
  w.put("cump", internal(st.cump));
  w.put("cume", internal(st.cume));
  w.put("cummr", internal(st.cummr));
  w.put("errmbal", st.errmbal);
  // Comes after the last put, so that the file is completed with all its quantities in it.
  w.commit();
}
