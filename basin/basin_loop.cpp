#include "basin_loop.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "basin_sink.hpp"
#include "calendar.hpp"
#include "compensated_sum.hpp"
#include "errors.hpp"
#include "forcing_checks.hpp"
#include "interrupt.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "record_writer.hpp"
#include "restart.hpp"
#include "snowtov.hpp"
#include "startup.hpp"

namespace {

void write_main_record(RecordWriter& out, const BasinInputs& in, const BasinStep& step,
                       const MassBalance& mb, std::span<const real> bforcing) {
  out.put(in.year);
  out.put(in.month);
  out.put(in.day);
  out.put(in.hour);
  out.put(step.surfacewaterinput);
  out.put(step.snowevaporation);
  out.put(step.areafractionsnow);
  out.put(mb.cump.sum);
  out.put(mb.cume.sum);
  out.put(mb.cummr.sum);
  out.put(mb.errmbal);
  out.put(std::span<const real>(in.statev).first(NBASINSTATE));
  out.put(bforcing);
  out.end_record();
}

// Where a signal stopped the run, for its message.
std::string interrupted_at(const BasinInputs& in, int32_t skipped) {
  const int32_t steps = in.records - skipped;
  if (steps == 0) return "before the first step: the output files are empty";
  if (in.biflag[BI_OUTPUT] != 1)
    return "after record " + std::to_string(in.records) + " of " + in.forcing_file + ", " +
           std::to_string(steps) + " steps into the run (the output switch writes no records)";
  return "after record " + std::to_string(in.records) + " of " + in.forcing_file +
         ", the step ending " + std::to_string(in.year) + " " + std::to_string(in.month) + " " +
         std::to_string(in.day) + " " + format_real(in.hour) + ": the output files hold the " +
         std::to_string(steps) + " steps up to it, whole";
}

}  // namespace

int32_t pack_date(int32_t year, int32_t month, int32_t day) {
  return year * 10000 + month * 100 + day;
}

int32_t pack_time(real hour) {
  const int32_t hh = static_cast<int32_t>(hour);
  const int32_t mm = static_cast<int32_t>((hour - hh) * 60);
  const int32_t ss = static_cast<int32_t>(hour * 3600 - hh * 3600 - mm * 60);
  return hh * 10000 + mm * 100 + ss;
}

real dew_point(real ta, real rh) {
  return real(237.3) / (1 / (std::log(rh) / real(17.27) + ta / (ta + real(237.3))) - 1);
}

namespace {

// The records from the first after the skipped ones to the end of the
// forcing file: one main record each, the run totals carried on in `mb`.
void run_records(BasinInputs& in, MassBalance& mb, RecordWriter& mainout, ChannelSink& sink,
                 ForcingChecks& checks) {
  std::array<real, 8> rec{};
  const std::span<real> values = std::span(rec).first(in.nvalues);
  std::array<real, NBFORCING> bforcing{};
  ListReader& forcing = *in.forcing;
  DaySun sun(in.bsitev[BS_SLOPE], in.bsitev[BS_AZI], in.bsitev[BS_LAT]);
  // A signal ends the run between two forcing records (see interrupt.hpp).
  while (!interruption() &&
         read_record(forcing, values, in.records + 1) == ListReader::Status::Done) {
    checks.check(++in.records, forcing.line(), values);
    in.biflag[BI_DATE] = pack_date(in.year, in.month, in.day);
    in.biflag[BI_TIME] = pack_time(in.hour);
    bforcing[BF_TA] = rec[REC_TA];
    bforcing[BF_P] = rec[REC_P];
    bforcing[BF_WS] = rec[REC_WS];
    bforcing[BF_TD] = dew_point(rec[REC_TA], rec[REC_RH]);
    bforcing[BF_DTR] = rec[REC_DTR];
    bforcing[BF_QSIOBS] = rec[REC_QSIOBS];
    bforcing[BF_QNETOB] = rec[REC_QNETOB];

    BasinStep step;
    try {
      step = SNOWTOV(in.bsitev, in.statev, in.param, in.dc, in.biflag, in.dtbar, bforcing,
                     in.tsprevday, in.taveprevday, in.dt, in.nstepday, sink, sun);
    } catch (const NonFiniteState& e) {  // the outputs keep every step before this one
      int32_t year = in.year, month = in.month, day = in.day;
      real hour = in.hour;
      UPDATETIME(year, month, day, hour, in.dt);  // the end of the step, as the records are stamped
      throw StepError(in.forcing_file, forcing.line(), in.records, year, month, day, hour,
                      e.what());
    }
    UPDATETIME(in.year, in.month, in.day, in.hour, in.dt);

    mb.cump.add(step.precipitation);
    mb.cume.add(step.snowevaporation * in.dt);
    mb.cummr.add(step.surfacewaterinput * in.dt);
    mb.errmbal = static_cast<real>(static_cast<double>(mb.w0) + mb.cump.sum - mb.cummr.sum -
                                   mb.cume.sum - in.statev[SWE]);
    if (in.biflag[BI_OUTPUT] == 1) write_main_record(mainout, in, step, mb, bforcing);
  }
}

}  // namespace

int run_basin(const RunOptions& options, const StateFiles& state) {
  const InterruptWatch interrupts;
  BasinInputs in = start_up(options.master);
  check_state_files(state, options.master, in);
  MassBalance mb;
  mb.w0 = in.statev[SWE];
  if (state.restart) restart_basin(in, mb, *state.restart);
  const int32_t skipped = in.records;
  RecordWriter mainout(in.main_file);
  RecordWriter detail(in.detail_file, NDETAILGROUP_LINES);
  ChannelSink sink(detail);
  ForcingChecks checks(in.forcing_file, in.biflag, options.warn_only);

  try {
    run_records(in, mb, mainout, sink, checks);
    mainout.close();
    detail.close();
    // A run that a signal ended has not read its forcing to the end: no state.
    if (state.save && !interruption()) save_basin_state(*state.save, in, mb);
  } catch (...) {
    // The impossible values met before the run stopped may be what stopped it.
    checks.report(sink);
    throw;
  }
  checks.report(sink);
  if (interruption()) end_interrupted("snowbasin", interrupted_at(in, skipped));
  std::printf("TOTAL MASS BALANCE ERROR = %s\n", format_real(mb.errmbal).c_str());
  return 0;
}
