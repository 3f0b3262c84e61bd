#include "restart.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "distinct_files.hpp"
#include "errors.hpp"
#include "physical_ranges.hpp"
#include "record_writer.hpp"

namespace {

constexpr std::string_view PROGRAM = "snowbasin";

// A saved basin state gets the checks of the header's initial state and its
// own: meltflag as the model writes it, the rounding carried for BAW, the
// histories, the start water equivalent and the run totals.
void check_saved_state(const StateReader& state, std::span<const real> statev, real bawcarry,
                       std::span<const real> tsprevday, std::span<const real> taveprevday,
                       const MassBalance& mb) {
  std::vector<std::string> warnings;
  std::array<int32_t, NBASINSTATE> lines;
  lines.fill(state.line("statev"));
  check_basin_state(state.name(), statev, lines, warnings);
  if (statev[MELTFLAG] != 0 && statev[MELTFLAG] != 1)
    throw InputError(
        state.name(), lines[MELTFLAG],
        "meltflag (state value 8) = " + format_real(statev[MELTFLAG]) + " must be 1 or 0");
  check_state_water(state, "statev", SWE, "W", statev[SWE]);
  check_state_water(state, "W0", 0, "W0", mb.w0);
  check_state_carry(state, "bawcarry", 0, statev[SWE], bawcarry);
  check_state_history(state, "tsprevday", tsprevday);
  check_state_history(state, "taveprevday", taveprevday);
  const std::string w0 = check_range(state.name(), state.line("W0"), "W0", mb.w0, ranges::w0);
  if (!w0.empty()) warnings.push_back(w0);
  check_state_total(state, "cump", mb.cump, true);
  check_state_total(state, "cume", mb.cume, false);
  check_state_total(state, "cummr", mb.cummr, false);
  for (const std::string& w : warnings) {
    std::fputs(w.c_str(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace

void check_state_files(const StateFiles& files, const std::string& master, const BasinInputs& in) {
  check_save_state(files, {{"master", &master},
                           {"forcing", &in.forcing_file},
                           {"main output", &in.main_file},
                           {"detailed output", &in.detail_file},
                           {"parameter", &in.param_file},
                           {"site", &in.site_file},
                           {"coefficient", &in.coeff_file},
                           {"depletion-curve", &in.curve_file}});
  // The outputs are emptied after the state is read: a state file that is also
  // one of them would be lost.
  if (files.restart)
    check_distinct_files(
        master, {{"state file", *files.restart}},
        {{"main output file", in.main_file}, {"detailed output file", in.detail_file}});
}

void restart_basin(BasinInputs& in, MassBalance& mb, const std::string& state_file) {
  const StateReader state(state_file, PROGRAM);
  const real dt = matching_dt(state, in.dt, in.forcing_file);
  const int32_t nsub = state.get_int("nsub");
  if (nsub != in.biflag[BI_NSUB])
    throw InputError(state_file,
                     "the state holds the histories of nsub = " + std::to_string(nsub) +
                         " sub-steps per forcing step, and the master file sets nsub = " +
                         std::to_string(in.biflag[BI_NSUB]));
  const StateClock clock = state.get_clock("clock");
  const int32_t nstepday = state.get_int("nstepday");
  if (nstepday != in.nstepday)
    throw InputError(state_file, "nstepday = " + std::to_string(nstepday) +
                                     " does not go with dt = " + format_real(dt) +
                                     " and nsub = " + std::to_string(nsub) +
                                     " (INT(24/dt*nsub) = " + std::to_string(in.nstepday) + ")");
  const std::vector<real> statev = state.get_reals("statev", NBASINSTATE);
  const real bawcarry = state.get_real("bawcarry");
  std::vector<real> tsprevday = state.get_reals("tsprevday", nstepday);
  std::vector<real> taveprevday = state.get_reals("taveprevday", nstepday);
  MassBalance saved;
  saved.w0 = state.get_real("W0");
  saved.cump = state.get_total("cump");
  saved.cume = state.get_total("cume");
  saved.cummr = state.get_total("cummr");
  saved.errmbal = state.get_real("errmbal");
  state.check_all_used();
  check_saved_state(state, statev, bawcarry, tsprevday, taveprevday, saved);

  StateClock c{in.year, in.month, in.day, in.hour};
  pass_over_records(*in.forcing, in.nvalues, in.dt, c, in.records, clock, state_file);
  // The state's own bits: the continued run stamps its steps as the run in one piece.
  in.year = clock.year;
  in.month = clock.month;
  in.day = clock.day;
  in.hour = clock.hour;
  std::copy(statev.begin(), statev.end(), in.statev.begin());
  in.statev[BAWCARRY] = bawcarry;
  in.tsprevday = std::move(tsprevday);
  in.taveprevday = std::move(taveprevday);
  mb = saved;
}

void save_basin_state(const std::string& state_file, const BasinInputs& in, const MassBalance& mb) {
  StateWriter w(state_file, PROGRAM);
  w.comment("The state of a snowbasin run at the end of its last forcing step: snowbasin");
  w.comment("--restart continues the run from here. One quantity a line, its name first.");
  w.comment("Written at the end of a run on " + in.forcing_file + ".");
  w.comment("clock: year month day hour at the end of the last step, the start of the next");
  w.put("clock", StateClock{in.year, in.month, in.day, in.hour});
  w.comment("dt: the forcing step, hours; nsub: core sub-steps per forcing step");
  w.put("dt", in.dt);
  w.put("nsub", in.biflag[BI_NSUB]);
  w.comment("statev: U (normalised), BAW (m), tausn, refdepth (m), totalrefdepth (m), Wmax (m),");
  w.comment("Afrac, meltflag, Wtgt (m), Wtgtmax (m), Aftgt");
  w.put("statev", std::span<const real>(in.statev).first(NBASINSTATE));
  w.comment("bawcarry: what the rounding of BAW's steps has not yet put into BAW, m");
  w.put("bawcarry", in.statev[BAWCARRY]);
  w.comment("the 24-hour histories of the sub-steps' Ts and Tave (C), oldest first;");
  w.comment("-9999: no value yet");
  w.put("nstepday", in.nstepday);
  w.put("tsprevday", in.tsprevday);
  w.put("taveprevday", in.taveprevday);
  w.comment("run totals, m: W0 the basin water equivalent at the start of the run in one");
  w.comment("piece; precipitation, sublimation and surface water input, each as its sum and");
  w.comment("the rounding not yet taken into it; the mass balance error");
  w.put("W0", mb.w0);
  w.put("cump", mb.cump);
  w.put("cume", mb.cume);
  w.put("cummr", mb.cummr);
  w.put("errmbal", mb.errmbal);
  w.commit();
}
